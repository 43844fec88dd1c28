#include "platform/program.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kMaxRoutines = 16;
std::atomic<ExitRoutine> routines[kMaxRoutines];
std::atomic<int> routineCount{0};
std::once_flag atexitHooked;

// Runs every registered routine once, the latest first. Each slot is emptied before its
// routine runs, so a second way out (EndProgram from inside a routine, then std::exit)
// finds nothing left to run.
void RunExitRoutines() {
    for (int i = routineCount.load() - 1; i >= 0; --i) {
        if (ExitRoutine routine = routines[i].exchange(nullptr)) routine();
    }
}

}  // namespace

void RegisterExitRoutine(ExitRoutine routine) {
    if (!routine) return;
    std::call_once(atexitHooked, [] { std::atexit(RunExitRoutines); });
    const int slot = routineCount.fetch_add(1);
    if (slot >= kMaxRoutines) {
        std::fputs("RegisterExitRoutine: too many routines\n", stderr);
        std::abort();
    }
    routines[slot].store(routine);
}

void EndProgram(int exitCode) {
    RunExitRoutines();
    std::fflush(nullptr);
    // End at once without running static destructors: other threads (the toolkit's event
    // reader, sound playback) may still be using the objects they would destroy.
    _exit(exitCode);
}

void ReleaseFreeMemory() { malloc_trim(0); }
