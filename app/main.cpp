#include <QApplication>

#include "app/program_entry.h"
#include "platform/translations.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program's name: the title of its message boxes that are given none.
    QApplication::setApplicationName(kProgramName);
    UseChineseQtTexts();
    SetProgramFont();
    ProgramEntry();
}
