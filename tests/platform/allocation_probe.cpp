/*
 * Replaces the global operator new so that, while a probe lives, each request raises one shared
 * atomic maximum. Constructing a probe resets that maximum and arms it, and destroying any probe
 * disarms it, so probes must not overlap.
 */
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> armed{false};
std::atomic<std::size_t> largestRequest{0};
}  // namespace

AllocationProbe::AllocationProbe() {
    largestRequest = 0;
    armed = true;
}

AllocationProbe::~AllocationProbe() {
    armed = false;
}

std::size_t AllocationProbe::largest() const {
    return largestRequest.load();
}

// The other forms of new and delete forward to these two.
void* operator new(std::size_t size) {
    if (armed.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop ends once the stored maximum
        // is at least size.
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
