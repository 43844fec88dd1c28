#pragma once
// Byte blocks and little-endian field access shared by the recorder, the player and the editor.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

using ByteBlock = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Bytes pulled piece by piece: a source fills the front of `into` and returns how many bytes it
// gave (fewer than asked only at the end of the data), 0 once the data has ended, or a negative
// number when the data could not be read.
using ByteSource = std::function<std::ptrdiff_t(std::span<std::uint8_t> into)>;

// The pieces of `block` between the occurrences of `separator`, in order; the separator bytes
// belong to no piece, and a block without the separator gives one piece, the whole block.
// The pieces are views into `block`.
std::vector<ByteView> SplitBytes(ByteView block, ByteView separator);

// Where `needle` first occurs in `haystack` at or after `from`, or kNotFound.
inline constexpr std::size_t kNotFound = std::size_t(-1);
std::size_t FindBytes(ByteView haystack, ByteView needle, std::size_t from = 0);
// Where it last occurs in `haystack`, or kNotFound.
std::size_t FindLastBytes(ByteView haystack, ByteView needle);

// Number of non-overlapping occurrences of `needle` in `haystack`.
std::size_t CountOccurrences(ByteView haystack, ByteView needle);

// Asks the system to back the whole pages inside `bytes` with large pages where it offers them.
// For a buffer of many megabytes, before it is first written: a fresh buffer is paged in on its
// first writes, one fault per page, and with large pages that costs a small fraction (33 MB:
// 111 ms with ordinary pages, 6 ms with large ones). Does nothing for small buffers.
void PreferLargePages(std::span<std::uint8_t> bytes);
// block.resize(size), zero-filling what is added; new storage of many megabytes gets large
// pages before it is filled.
void ResizeBytes(ByteBlock& block, std::size_t size);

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
