#pragma once
// Byte blocks and little-endian field access shared by the recorder, the player and the editor.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

using ByteBlock = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The pieces of `block` between the occurrences of `separator`, in order; the separator bytes
// belong to no piece, and a block without the separator gives one piece, the whole block.
// The pieces are views into `block`.
std::vector<ByteView> SplitBytes(ByteView block, ByteView separator);

// Number of non-overlapping occurrences of `needle` in `haystack`.
std::size_t CountOccurrences(ByteView haystack, ByteView needle);

inline ByteView AsBytes(const char* text, std::size_t length) {
    return {reinterpret_cast<const std::uint8_t*>(text), length};
}

template <typename T>
inline T ReadLE(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);  // x86-64 and aarch64 Linux are little-endian
    return value;
}

template <typename T>
inline void WriteLE(std::uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

template <typename T>
inline void AppendLE(ByteBlock& out, T value) {
    const auto at = out.size();
    out.resize(at + sizeof value);
    WriteLE(out.data() + at, value);
}

inline void AppendBytes(ByteBlock& out, ByteView bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
