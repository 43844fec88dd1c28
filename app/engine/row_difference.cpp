/*
 * Finds the first and last differing byte of two rows: equal 64-byte blocks are skipped with
 * memcmp, XOR of 8-byte words locates the byte, and a byte loop covers the tail.
 */
#include "app/engine/row_difference.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kBlock = 64;

std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

std::ptrdiff_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    // Most rows of a pass are unchanged: one library memcmp settles them at full speed.
    if (n == 0 || std::memcmp(a, b, n) == 0) return -1;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = Word(a + i) ^ Word(b + i);
        // On a little-endian machine the lowest address is the word's low byte: a difference only
        // at offset i+2 sets bits 16 to 23, so countr_zero/8 gives 2.
        if (x != 0) return static_cast<std::ptrdiff_t>(i + std::countr_zero(x) / 8);  // little-endian
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::ptrdiff_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t end = n;  // bytes [end, n) are known equal
    while (end >= kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
    for (; end >= 8; end -= 8) {
        const std::uint64_t x = Word(a + end - 8) ^ Word(b + end - 8);
        // Searching downward from end, countl_zero/8 counts the equal bytes at the highest
        // addresses, so a difference in the word's last byte yields end-1.
        if (x != 0) return static_cast<std::ptrdiff_t>(end - 1 - std::countl_zero(x) / 8);
    }
    for (; end > 0; --end) {
        if (a[end - 1] != b[end - 1]) return static_cast<std::ptrdiff_t>(end - 1);
    }
    return -1;
}
