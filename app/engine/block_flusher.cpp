/*
 * Buffers go round in a cycle: takeBuffer hands one out, piece gives it back, and it returns to
 * free_ once its piece is written. In inline mode that happens at once on the caller's thread; in
 * background mode the worker thread does it. The worker takes pieces from pending_ in order and
 * their compressed bytes from queue_ in the order they were submitted. One mutex and one condition
 * variable serve every wait on both sides.
 */
#include "app/engine/block_flusher.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "recording_format/recording_writer.h"

BlockFlusher::BlockFlusher(RecordingWriter& writer, bool background, std::size_t capacity, int maxBuffers)
    : writer_(writer), background_(background), capacity_(capacity),
      maxBuffers_(std::size_t(std::max(1, maxBuffers))) {
    if (background_) worker_ = std::thread([this] { work(); });
}

BlockFlusher::~BlockFlusher() {
    // Pending pieces are drained first. Only then is the worker told to quit, and work returns
    // only once pending_ is empty.
    finish();
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

template <class Ready>
void BlockFlusher::waitCounted(std::unique_lock<std::mutex>& lock, Ready ready) {
    const auto start = std::chrono::steady_clock::now();
    changed_.wait(lock, ready);
    waitNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

std::uint8_t* BlockFlusher::takeBuffer() {
    std::unique_lock lock(mutex_);
    // A new buffer is made only when none is free, so reused buffers are preferred over more
    // memory.
    if (free_.empty() && buffers_.size() < maxBuffers_) {
        // Not zero-filled: a fresh buffer's pages stay untouched until frames are staged in them.
        std::unique_ptr<std::uint8_t[]> made(new (std::nothrow) std::uint8_t[capacity_]);
        if (made) {
            PreferLargePages({made.get(), capacity_});
            buffers_.push_back(std::move(made));
            return buffers_.back().get();
        }
        // If allocation fails but buffers exist, waiting for one to come free still succeeds. With
        // none made, nothing would ever come free.
        if (buffers_.empty()) return nullptr;
    }
    waitCounted(lock, [this] { return !free_.empty(); });
    std::uint8_t* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void BlockFlusher::piece(std::uint8_t* buffer, std::size_t length, bool endsBlock) {
    const Piece piece{buffer, length, endsBlock};
    if (!background_) {
        // Inline mode compresses and writes before returning and frees the buffer at once, so
        // pending_ stays empty and finish has nothing to wait for.
        write(piece, length > 0 ? CompressPiece(ByteView(buffer, length)) : ByteBlock());
        std::lock_guard lock(mutex_);
        free_.push_back(buffer);
        return;
    }
    {
        // A block is handed over once the block before it is written, so that a write that
        // fails ends the recording within a block, as in the inline mode. With blocks of many
        // pieces the earlier block is long written by then.
        std::unique_lock lock(mutex_);
        if (endsBlock) {
            waitCounted(lock, [this] {
                return std::none_of(pending_.begin(), pending_.end(), [](const Piece& p) { return p.endsBlock; });
            });
        }
        // A piece of length 0 is not submitted. This matches work, which calls queue_.take only
        // for pieces with bytes, so pending_ and queue_ stay paired.
        if (length > 0) queue_.submit(ByteView(buffer, length));
        pending_.push_back(piece);
    }
    changed_.notify_all();
}

void BlockFlusher::finish() {
    if (!background_) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty(); });
}

bool BlockFlusher::failed() {
    std::lock_guard lock(mutex_);
    return failed_;
}

void BlockFlusher::write(const Piece& piece, ByteView compressed) {
    bool ok = true;
    if (piece.length > 0) ok = !compressed.empty() && writer_.writeBlockPiece(compressed);
    // The separator is written even after its piece failed, and its own failure counts as well.
    if (piece.endsBlock) ok = writer_.writeBlockSeparator() && ok;
    ok = ok && writer_.ok();
    std::lock_guard lock(mutex_);
    failed_ = failed_ || !ok;
}

void BlockFlusher::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !pending_.empty() || quit_; });
        // Quit is honoured only once pending_ is empty, so every piece handed over is written.
        if (pending_.empty()) return;
        const Piece piece = pending_.front();
        // The lock is released while the worker waits for compression and writes, so piece and
        // takeBuffer can go on meanwhile.
        lock.unlock();
        const ByteBlock compressed = piece.length > 0 ? queue_.take() : ByteBlock();
        write(piece, compressed);
        lock.lock();
        // A piece is popped only after it is written, so finish and the wait in piece see written
        // pieces, not merely dequeued ones.
        pending_.pop_front();
        free_.push_back(piece.buffer);
        changed_.notify_all();
    }
}
