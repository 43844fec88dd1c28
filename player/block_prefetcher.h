#pragma once
// Decompresses the recording's blocks on a worker thread, one block ahead of playback, into two
// buffers used in turn: while the player reads the frames of one block, the next one is made
// ready in the other buffer.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "recording_format/recording_plan.h"

struct PrefetchedBlock {
    NextBlock block;
    ByteView bytes;  // valid until the next take()
};

class BlockPrefetcher {
public:
    // Starts on the first block at once. `ready` is called on the worker each time a block (or
    // the end) has become ready to take.
    BlockPrefetcher(std::shared_ptr<const RecordingBytes> bytes, ByteRange blocks, std::function<void()> ready);
    ~BlockPrefetcher();
    BlockPrefetcher(const BlockPrefetcher&) = delete;
    BlockPrefetcher& operator=(const BlockPrefetcher&) = delete;

    // The next block once it is ready, else nothing (it is still being decompressed). Taking a
    // block gives the one taken before back to the worker.
    std::optional<PrefetchedBlock> take();

private:
    void run();

    std::shared_ptr<const RecordingBytes> bytes_;  // kept while the worker reads it
    VideoBlocks blocks_;
    std::function<void()> ready_;
    BlockBuffer buffers_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<NextBlock> made_;  // ready in buffers_[madeIn_]
    int madeIn_ = 0;
    int held_ = -1;  // the buffer whose block the player reads
    bool stopping_ = false;
    std::thread worker_;
};
