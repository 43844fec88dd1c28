#pragma once
// Compresses staged FrameRecords and appends them to the recording, in order. The recorder
// stages into buffers it takes from here; each full buffer is handed back as one piece of the
// current block and, in the background mode, compressed on the program's compression workers
// while staging goes on in another buffer; a helper thread writes the pieces in order. Buffers
// are made only when every one made so far is still waiting for compression, so the memory
// follows the rate of change. The file is byte for byte what the inline mode writes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bytes.h"
#include "platform/compression.h"

class RecordingWriter;

class BlockFlusher {
public:
    // Staging buffers of `capacity` bytes, at most `maxBuffers` at once (at least one).
    BlockFlusher(RecordingWriter& writer, bool background, std::size_t capacity, int maxBuffers);
    ~BlockFlusher();  // finishes the pieces handed over
    BlockFlusher(const BlockFlusher&) = delete;
    BlockFlusher& operator=(const BlockFlusher&) = delete;

    // A buffer no piece uses: a free one, a new one while fewer than maxBuffers exist, else the
    // first that comes free. Null when no memory could be had.
    std::uint8_t* takeBuffer();
    // The first `length` bytes of `buffer` (from takeBuffer) are the next piece of the block
    // being written; `endsBlock` writes the BlockSeparator after it (a piece of length 0 then
    // only ends the block) and first waits until the block before is written. The buffer is the
    // flusher's from now on.
    void piece(std::uint8_t* buffer, std::size_t length, bool endsBlock);
    // Returns once every piece handed over is written.
    void finish();
    // True once a piece could not be written (as far as the pieces written so far tell).
    bool failed();

    int buffersMade() const { return int(buffers_.size()); }
    std::int64_t waitNs() const { return waitNs_; }  // waiting for a free buffer or the block before

private:
    struct Piece {
        std::uint8_t* buffer;
        std::size_t length;
        bool endsBlock;
    };
    template <class Ready>
    void waitCounted(std::unique_lock<std::mutex>& lock, Ready ready);
    void write(const Piece& piece, ByteView compressed);
    void work();

    RecordingWriter& writer_;
    const bool background_;
    const std::size_t capacity_;
    const std::size_t maxBuffers_;
    std::vector<std::unique_ptr<std::uint8_t[]>> buffers_;
    std::int64_t waitNs_ = 0;

    CompressionQueue queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t*> free_;
    std::deque<Piece> pending_;  // handed over, not yet written
    bool quit_ = false;
    bool failed_ = false;
    std::thread worker_;
};
