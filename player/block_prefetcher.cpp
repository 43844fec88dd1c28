/*
 * A worker thread fills two buffers in turn and passes each block through made_ under mutex_;
 * take() hands it over and wakes the worker for the next one.
 */
#include "player/block_prefetcher.h"

// worker_ is declared last, so the thread starts only once every other member has been built.
BlockPrefetcher::BlockPrefetcher(std::shared_ptr<const RecordingBytes> bytes, ByteRange blocks,
                                 std::function<void()> ready)
    : bytes_(std::move(bytes)), blocks_(*bytes_, blocks), ready_(std::move(ready)), worker_([this] { run(); }) {}

BlockPrefetcher::~BlockPrefetcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BlockPrefetcher::run() {
    for (int fill = 0;; fill = 1 - fill) {
        {
            // The buffer to fill must not be the one being read, and the block made before must
            // have been taken.
            std::unique_lock lock(mutex_);
            // held_ starts at -1, so buffer 0 fills at once, buffer 1 after block 0 is taken, and
            // buffer 0 again only after block 1 is taken.
            changed_.wait(lock, [&] { return stopping_ || (!made_ && held_ != fill); });
            if (stopping_) return;
        }
        NextBlock block = blocks_.next(buffers_[fill]);
        const bool last = block.kind != NextBlock::Kind::Block;
        {
            std::lock_guard lock(mutex_);
            made_ = std::move(block);
            madeIn_ = fill;
        }
        // Called with the lock released, so it may call take() itself.
        if (ready_) ready_();
        if (last) return;
    }
}

std::optional<PrefetchedBlock> BlockPrefetcher::take() {
    std::optional<PrefetchedBlock> taken;
    {
        std::lock_guard lock(mutex_);
        if (!made_) return taken;
        const ByteView bytes = buffers_[madeIn_].bytes(made_->size);
        taken = PrefetchedBlock{std::move(*made_), bytes};
        made_.reset();
        held_ = madeIn_;
    }
    changed_.notify_all();
    return taken;
}
