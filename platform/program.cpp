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

namespace {

// While memory is released: an arena whose free end reaches this is cut back at once. A thread's
// arena is given back only that way (malloc_trim gives back free chunks inside the arenas, and
// the main arena's end); with the threshold the library grows by itself, the eight compression
// workers' arenas kept 12 to 25 MB each after a recording (idle recorder 190 MB instead of 55).
constexpr int kReleaseTrimThreshold = 1 << 20;
// Setting a threshold stops the library from growing its thresholds by itself, so both are set
// afterwards to the most its own rule reaches: blocks under 32 MB (compressed pieces, staging
// buffers, pictures) come from the arenas, where a block freed and taken again while recording
// stays paged in, instead of being mapped apart and faulted in afresh each time.
constexpr int kWorkingMmapThreshold = 32 << 20;
constexpr int kWorkingTrimThreshold = 2 * kWorkingMmapThreshold;

}  // namespace

void ReleaseFreeMemory(const std::function<void()>& release) {
    mallopt(M_TRIM_THRESHOLD, kReleaseTrimThreshold);
    release();
    malloc_trim(0);
    mallopt(M_MMAP_THRESHOLD, kWorkingMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kWorkingTrimThreshold);
}
