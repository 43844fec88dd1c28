#include <QApplication>
#include <QFont>

#include "app/program_entry.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Every text the program shows is Chinese: draw it with a CJK face at a fixed pixel size so
    // the windows' hand-placed controls fit their texts on any screen resolution.
    QFont font;
    font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Sans Serif"});
    font.setPixelSize(12);
    QApplication::setFont(font);
    ProgramEntry();
}
