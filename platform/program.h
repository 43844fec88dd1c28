#pragma once
// Process start and end.
using ExitRoutine = void (*)();

// The routine runs exactly once when the program ends, whichever way it ends
// (EndProgram, the end of main, or std::exit). Several routines may be registered (up to
// 16); they run in the reverse order of registration.
void RegisterExitRoutine(ExitRoutine routine);
// Ends the program at once: runs the exit routines, flushes the C streams and leaves with
// `exitCode` without running static destructors.
[[noreturn]] void EndProgram(int exitCode);

// Gives the memory that the heap holds free back to the system, in every thread's arena. Worth
// calling after a large piece of work (a recording) whose buffers have been released: the C
// library keeps freed memory of other threads' arenas otherwise, and it adds up over many runs.
void ReleaseFreeMemory();
