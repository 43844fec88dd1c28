#include "platform/bytes.h"

#include <algorithm>
#include <functional>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

std::vector<ByteView> SplitBytes(ByteView block, ByteView separator) {
    std::vector<ByteView> pieces;
    if (separator.empty()) {
        pieces.push_back(block);
        return pieces;
    }
    const std::boyer_moore_horspool_searcher searcher(separator.begin(), separator.end());
    auto from = block.begin();
    for (;;) {
        const auto [hit, hitEnd] = searcher(from, block.end());
        if (hit == block.end()) break;
        pieces.emplace_back(from, hit);
        from = hitEnd;
    }
    pieces.emplace_back(from, block.end());
    return pieces;
}

std::size_t CountOccurrences(ByteView haystack, ByteView needle) {
    return needle.empty() ? 0 : SplitBytes(haystack, needle).size() - 1;
}

std::size_t FindBytes(ByteView haystack, ByteView needle, std::size_t from) {
    if (needle.empty() || from > haystack.size()) return kNotFound;
    // glibc's memmem runs at several GB/s on short needles, well ahead of the separator searcher.
    const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit ? std::size_t(static_cast<const std::uint8_t*>(hit) - haystack.data()) : kNotFound;
}

std::size_t FindLastBytes(ByteView haystack, ByteView needle) {
    std::size_t last = kNotFound;
    for (std::size_t at = FindBytes(haystack, needle); at != kNotFound; at = FindBytes(haystack, needle, at + 1)) {
        last = at;
    }
    return last;
}

namespace {

// Large pages are 2 MB: a buffer must span several for the advice to matter.
constexpr std::size_t kLargePagesFrom = 4u << 20;

}  // namespace

void PreferLargePages(std::span<std::uint8_t> bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes.size() < kLargePagesFrom) return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) / page * page;
    // Only advice: where large pages are off or refused, ordinary pages serve as before.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}

void ResizeBytes(ByteBlock& block, std::size_t size) {
    if (size > block.capacity() && size >= kLargePagesFrom) {
        ByteBlock fresh;
        fresh.reserve(size);  // not yet written: no page is in yet
        PreferLargePages({fresh.data(), fresh.capacity()});
        fresh.assign(block.begin(), block.end());
        block.swap(fresh);
    }
    block.resize(size);
}
