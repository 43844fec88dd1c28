#include <QApplication>

#include "app/program_entry.h"
#include "platform/files.h"
#include "platform/translations.h"

int main(int argc, char** argv) {
    // Before any other thread can change the umask for a moment.
    CreationMask();
    QApplication application(argc, argv);
    // The program's name: the title of its message boxes that are given none.
    QApplication::setApplicationName(kProgramName);
    UseChineseQtTexts();
    SetProgramFont();
    ProgramEntry();
}
