#pragma once
// The recorder's entry routine: prepares the program-wide record, shows the main window and runs
// the event loop. Needs a QApplication; does not return (the program ends with exit code 0).
[[noreturn]] void ProgramEntry();
