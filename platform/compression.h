#pragma once
// Lossless compression shared by the recorder (writer) and the player (reader).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/bytes.h"

inline constexpr std::size_t kMaxBlockBytes = 160'000'000;

ByteBlock CompressBytes(ByteView bytes);
// The original bytes, or nothing when the input is damaged or would decompress to more than
// maxSize bytes. Never allocates more than maxSize for the result.
std::optional<ByteBlock> DecompressBytes(ByteView bytes, std::size_t maxSize = kMaxBlockBytes);

// CompressBytes over bytes that come in pieces: the same format (one frame that records its
// size, `totalBytes`, known in advance), handed to `write` in pieces as it is made, so that
// neither the input nor the output is ever held whole.
class CompressStream {
public:
    CompressStream(std::uint64_t totalBytes, std::function<bool(ByteView)> write);
    ~CompressStream();
    CompressStream(const CompressStream&) = delete;
    CompressStream& operator=(const CompressStream&) = delete;
    bool add(ByteView piece);  // false once anything failed
    // Ends the frame. False when the pieces did not add up to totalBytes or a write failed.
    bool finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
