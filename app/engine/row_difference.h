#pragma once
// The first and last differing byte of two rows, at close to memcmp speed: whole 64-byte blocks
// are compared with memcmp first, then 8-byte words locate the byte.
#include <cstddef>
#include <cstdint>

// Offset of the first byte at which a and b differ, or -1 when the n bytes are equal.
std::ptrdiff_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
// Offset of the last byte at which a and b differ, or -1 when the n bytes are equal.
std::ptrdiff_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
