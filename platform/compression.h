#pragma once
// Lossless compression shared by the recorder (writer) and the player (reader).
#include <cstddef>
#include <optional>

#include "platform/bytes.h"

inline constexpr std::size_t kMaxBlockBytes = 160'000'000;

ByteBlock CompressBytes(ByteView bytes);
// The original bytes, or nothing when the input is damaged or would decompress to more than
// maxSize bytes. Never allocates more than maxSize for the result.
std::optional<ByteBlock> DecompressBytes(ByteView bytes, std::size_t maxSize = kMaxBlockBytes);
