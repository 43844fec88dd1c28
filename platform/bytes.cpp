#include "platform/bytes.h"

#include <algorithm>
#include <functional>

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
