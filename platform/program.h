#pragma once
// Process start and end.
#include <functional>

using ExitRoutine = void (*)();

// The routine runs exactly once when the program ends, whichever way it ends
// (EndProgram, the end of main, or std::exit). Several routines may be registered (up to
// 16); they run in the reverse order of registration.
void RegisterExitRoutine(ExitRoutine routine);
// Ends the program at once: runs the exit routines, flushes the C streams and leaves with
// `exitCode` without running static destructors.
[[noreturn]] void EndProgram(int exitCode);

// Runs `release`, which frees the memory of a large piece of work (a recording) in any of the
// program's threads, then gives the memory that the heap holds free back to the system, in
// every thread's arena. The C library keeps freed memory otherwise: it adds up over many runs,
// and the free end of each thread's arena is given back only while `release` frees it.
void ReleaseFreeMemory(const std::function<void()>& release);
