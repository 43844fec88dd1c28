#include "app/program_entry.h"

#include <QApplication>
#include <QFont>
#include <utility>

#include "app/global_state.h"
#include "app/main_window.h"
#include "app/recording_control.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/termination.h"

void ProgramEntry() {
    // The program-wide record starts out empty.
    Globals();

    // Whichever way the program ends, the record is released once.
    RegisterExitRoutine(ReleaseGlobals);

    // The start window: its created event does the rest of the start-up before it shows.
    MainWindow mainWindow;
    mainWindow.OnMainWindowCreated();
    mainWindow.show();

    // Ends of other kinds finish a recording first: a termination signal ends the program as
    // its exit command does (a running recording is stopped and its file completed); a lost
    // display completes the file with the frames taken so far.
    bool ending = false;
    OnTerminationSignal([&mainWindow, &ending](int) {
        if (std::exchange(ending, true)) return;  // already finishing
        mainWindow.recordingControl()->askNothingMore();
        mainWindow.ExitProgram();
    });
    OnDisplayLost([&mainWindow] {
        mainWindow.recordingControl()->finishWithoutDisplay();
        EndProgram(1);
    });

    // Until the main window has closed.
    QApplication::exec();

    EndProgram(0);
}

void SetProgramFont() {
    QFont font;
    font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Sans Serif"});
    font.setPixelSize(12);
    QApplication::setFont(font);
}
