#include <QApplication>

#include "app/program_entry.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    // Before any other thread can change the umask for a moment.
    CreationMask();
    QApplication application(argc, argv);
    SetProgramFont();
    ProgramEntry();
}
