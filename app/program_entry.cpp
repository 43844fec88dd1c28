#include "app/program_entry.h"

#include <QApplication>
#include <QFont>

#include "app/global_state.h"
#include "app/main_window.h"
#include "platform/program.h"

void ProgramEntry() {
    // 1. The program-wide record starts out empty.
    Globals();

    // 2. Whichever way the program ends, the record is released once.
    RegisterExitRoutine(ReleaseGlobals);

    // 3. The start window: its created event does the rest of the start-up before it shows.
    MainWindow mainWindow;
    mainWindow.OnMainWindowCreated();
    mainWindow.show();

    // 4. Until the main window has closed.
    QApplication::exec();

    // 5.
    EndProgram(0);
}

void SetProgramFont() {
    QFont font;
    font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Sans Serif"});
    font.setPixelSize(12);
    QApplication::setFont(font);
}
