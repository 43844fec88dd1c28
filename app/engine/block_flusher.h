#pragma once
// Compresses staged FrameRecords and appends each block to the recording, in order. In the
// background mode one block is compressed on a helper thread while the recorder stages the next;
// the file is byte for byte what the inline mode writes.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/bytes.h"

class RecordingWriter;

class BlockFlusher {
public:
    BlockFlusher(RecordingWriter& writer, bool background);
    ~BlockFlusher();  // finishes the pending block
    BlockFlusher(const BlockFlusher&) = delete;
    BlockFlusher& operator=(const BlockFlusher&) = delete;

    // Compresses `frames` into a CompressedBlock and writes it with its separator. In the
    // background mode it waits for the previous block, then returns at once: the bytes must stay
    // unchanged until the next flush() or finish() has returned.
    void flush(ByteView frames);
    // Returns once every block handed over is written.
    void finish();
    // True once a block could not be written (as far as the blocks written so far tell).
    bool failed();

private:
    void waitIdle(std::unique_lock<std::mutex>& lock);
    void work();

    RecordingWriter& writer_;
    const bool background_;
    std::mutex mutex_;
    std::condition_variable changed_;
    ByteView pending_;
    bool busy_ = false;
    bool quit_ = false;
    bool failed_ = false;
    std::thread worker_;
};
