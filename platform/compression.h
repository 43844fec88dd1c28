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

// The decompressed size that the first frame of compressed data records in its header, read
// from the data's first bytes (18 are always enough); nothing when they hold no such size.
std::optional<std::uint64_t> RecordedDecompressedSize(ByteView firstBytes);

// The most that this many compressed bytes can decompress to (a block of the format gives at
// most 128 KiB for every 4 bytes of it), for checking a recorded size against the data's size.
std::uint64_t MostDecompressedFrom(std::uint64_t compressedBytes);

// Decompresses all that `source` gives straight into `out`: the number of bytes it came to, or
// nothing when the data is damaged, cut short or unreadable, or would not fit `out`. Working
// memory is a small input buffer: no copy of the compressed data, no window of its own.
std::optional<std::size_t> DecompressInto(const ByteSource& source, std::span<std::uint8_t> out);

// Decompresses what a source gives, piece by piece, in little memory whatever the data's size.
class DecompressionStream {
public:
    DecompressionStream(ByteSource source, std::uint64_t maxSize);
    ~DecompressionStream();
    DecompressionStream(const DecompressionStream&) = delete;
    DecompressionStream& operator=(const DecompressionStream&) = delete;

    // Fills `out` as far as the data goes: the number of bytes given, 0 once all was given.
    // Nothing when the data is damaged, cut short or unreadable, or comes to more than maxSize
    // bytes in all (a size recorded in the data is checked before any is decompressed).
    std::optional<std::size_t> read(std::span<std::uint8_t> out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `bytes` as one compressed frame, on the calling thread, with the settings CompressionQueue's
// workers use (its results are byte for byte what this gives). The frame records no size, so
// that frames written back to back read as one block, their pieces joined, with DecompressBytes
// and DecompressInto alike.
ByteBlock CompressPiece(ByteView bytes);

// Compresses pieces on worker threads that are started once and kept for the program's life,
// each with its own compression context: a recording allocates no new threads or contexts per
// block, and the memory they use is reused by the next recording instead of piling up.
// Results come back in the order the pieces were queued.
class CompressionQueue {
public:
    CompressionQueue();
    ~CompressionQueue();  // waits for the pieces still being compressed
    CompressionQueue(const CompressionQueue&) = delete;
    CompressionQueue& operator=(const CompressionQueue&) = delete;

    // Queues `bytes`; they must stay unchanged until take() has returned their result.
    void submit(ByteView bytes);
    // CompressPiece of the oldest piece not yet taken, waiting for it. Empty when compression
    // failed or nothing is queued.
    ByteBlock take();
    // Pieces queued and not yet taken.
    std::size_t queued() const;

    // How many pieces are compressed at the same time.
    static int workers();
    // The workers, idle once every queue has taken its results, give up the memory they keep
    // between pieces (their contexts and output room): for the end of a recording, so that
    // memory does not stay with the program between recordings.
    static void releaseMemory();

private:
    struct Jobs;
    std::unique_ptr<Jobs> jobs_;
};
