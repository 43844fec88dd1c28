#include "platform/bytes.h"

#include <algorithm>
#include <functional>
#include <string.h>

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
