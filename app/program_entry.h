#pragma once
#include <QString>

inline const QString kProgramName = QStringLiteral("屏幕Vexcap");

// The recorder's entry routine: prepares the program-wide record, shows the main window and runs
// the event loop. Needs a QApplication; does not return (the program ends with exit code 0).
[[noreturn]] void ProgramEntry();

// The application-wide font: every text the program shows is Chinese, drawn with a CJK face at a
// fixed pixel size so the hand-placed controls fit their texts on any screen resolution.
void SetProgramFont();
