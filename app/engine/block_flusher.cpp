#include "app/engine/block_flusher.h"

#include "recording_format/recording_writer.h"

BlockFlusher::BlockFlusher(RecordingWriter& writer, bool background)
    : writer_(writer), background_(background) {
    if (background_) worker_ = std::thread([this] { work(); });
}

BlockFlusher::~BlockFlusher() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        waitIdle(lock);
        quit_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BlockFlusher::flush(ByteView frames) {
    if (frames.empty()) return;
    if (!background_) {
        writer_.writeBlock(frames);
        failed_ = failed_ || !writer_.ok();
        return;
    }
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    pending_ = frames;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
}

void BlockFlusher::finish() {
    if (!background_) return;
    std::unique_lock lock(mutex_);
    waitIdle(lock);
}

bool BlockFlusher::failed() {
    std::lock_guard lock(mutex_);
    return failed_;
}

void BlockFlusher::waitIdle(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !busy_; });
}

void BlockFlusher::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || quit_; });
        if (busy_) {
            const ByteView frames = pending_;
            lock.unlock();
            writer_.writeBlock(frames);
            const bool ok = writer_.ok();
            lock.lock();
            failed_ = failed_ || !ok;
            busy_ = false;
            changed_.notify_all();
        } else {
            return;
        }
    }
}
