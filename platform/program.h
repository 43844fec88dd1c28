#pragma once
// Process start and end.
using ExitRoutine = void (*)();

// The routine runs exactly once when the program ends, whichever way it ends
// (EndProgram, the end of main, or std::exit).
void RegisterExitRoutine(ExitRoutine routine);
[[noreturn]] void EndProgram(int exitCode);
