#include "app/global_state.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Frees the value's storage, not only its contents.
template <typename T>
void Release(T& value) {
    T().swap(value);
}

// Test seam: when VEXCAP_EXIT_TRACE names a file, every run of ReleaseGlobals appends one line
// to it, so the end-to-end tests can see that the exit routine ran exactly once.
void TraceRelease() {
    const char* path = std::getenv("VEXCAP_EXIT_TRACE");
    if (!path || !*path) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs("ReleaseGlobals\n", file);
        std::fclose(file);
    }
}

}  // namespace

GlobalState& Globals() {
    // Created on first use (the start of ProgramEntry) and kept until the process ends, so that
    // the exit routine always finds it.
    static GlobalState state;
    return state;
}

void ReleaseGlobals() {
    GlobalState& g = Globals();
    Release(g.undoPicture);
    Release(g.redoPicture);
    TraceRelease();
}
