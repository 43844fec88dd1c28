#include "platform/compression.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_c_stableInBuffer
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Level 3 on desktop frames (compression_bench): ratio 24 at 0.8 GB/s on one core; level 1
// is hardly faster at ratio 15, level 6 gains 13 % of size at half the speed.
constexpr int kLevel = 3;
// Blocks that hardly compress (full-screen video: ratio 1.9) take four workers about 0.5 s
// per 160 MB, as long as the recorder takes to stage the next block, so it waits. They get a
// worker per core instead: measured in a recording of 60 fps video, the wait per block fell
// from 70-380 ms to about 20 ms. Level 1 would be faster still (ratio 1.6) but makes such a
// recording 15 % larger. Desktop blocks compress in under 0.1 s with kMaxWorkers.
constexpr int kMaxPoorWorkers = 8;
// A probe of this many bytes from each of a few places in the block, compressed at the fast
// kProbeLevel, tells the two kinds apart in about a millisecond.
constexpr int kProbeLevel = 1;
constexpr std::size_t kProbeBytes = 128u << 10;
constexpr int kProbePlaces = 4;
constexpr double kPoorRatio = 4.0;
// Below this size one thread finishes in a few milliseconds and workers only add overhead.
constexpr std::size_t kThreadedFrom = 4u << 20;
constexpr int kMaxWorkers = 4;  // more gained nothing on 8 cores shared with capture and UI
// The result grows by this much at a time; its pages are touched only as compressed bytes come.
constexpr std::size_t kOutputStep = 16u << 20;

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// True when samples spread over `bytes` (at least kProbePlaces x kProbeBytes) compress poorly;
// `room` holds ZSTD_compressBound(kProbeBytes) bytes.
bool CompressesPoorly(ZSTD_CCtx* cctx, std::uint8_t* room, ByteView bytes) {
    const std::size_t bound = ZSTD_compressBound(kProbeBytes);
    std::size_t in = 0;
    std::size_t out = 0;
    for (int place = 0; place < kProbePlaces; ++place) {
        const std::size_t at = (bytes.size() - kProbeBytes) / (kProbePlaces - 1) * std::size_t(place);
        const std::size_t n = ZSTD_compressCCtx(cctx, room, bound, bytes.data() + at, kProbeBytes, kProbeLevel);
        if (ZSTD_isError(n)) return false;
        in += kProbeBytes;
        out += n;
    }
    return double(in) < kPoorRatio * double(out);
}

bool CompressesPoorly(ByteView bytes) {
    const std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    if (!cctx) return false;
    const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(ZSTD_compressBound(kProbeBytes));
    return CompressesPoorly(cctx.get(), room.get(), bytes);
}

int WorkersFor(ByteView bytes) {
    if (bytes.size() < kThreadedFrom) return 0;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, CompressesPoorly(bytes) ? kMaxPoorWorkers : kMaxWorkers);
}

// zstd's own workers for CompressBytes, started once: a pool made per call would start its
// threads anew every time, and each new thread leaves a heap arena of its own behind.
ZSTD_threadPool* SharedZstdPool() {
    static ZSTD_threadPool* const pool = ZSTD_createThreadPool(kMaxPoorWorkers);  // kept to the end
    return pool;
}

// --- Pieces on workers kept for the program's life ---------------------------------------------

constexpr int kPieceLevel = 3;
// Pieces of full-screen video compress about 2:1 at best, and level 3 takes four times as long
// on them as level -1 for 17 % less size (32 MB of recorded video
// frames on one core: 0.40 s at level 3, 0.17 s at level 1, 0.09 s at -1). At 60 frames a second
// of 1920x1080, level 3 left the recorder waiting for free buffers beside the video player and
// the X server (gaps of up to 294 ms between frames in a 20 s recording, 36 frames a second);
// -1 keeps up (56 frames a second, the longest gap 75 ms). Desktop pieces keep level 3.
constexpr int kPoorPieceLevel = -1;
constexpr std::size_t kProbedFrom = kProbePlaces * kProbeBytes;

void SetPieceParameters(ZSTD_CCtx* cctx, int level) {
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
    // No size in the header: a reader that takes the first frame's size for the whole block
    // would make room for that piece alone; without one it makes room for a whole block.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
}

// Room for the worst case, kept from piece to piece; its pages are touched only as far as
// compressed bytes reach.
struct Room {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Compresses into `room`, then copies the result out at its exact size.
ByteBlock CompressPieceWith(ZSTD_CCtx* cctx, Room& room, ByteView bytes) {
    if (cctx == nullptr) return {};
    const std::size_t bound = std::max(ZSTD_compressBound(bytes.size()), ZSTD_compressBound(kProbeBytes));
    if (room.size < bound) {
        room.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
        room.size = bound;
    }
    const bool poor = bytes.size() >= kProbedFrom && CompressesPoorly(cctx, room.bytes.get(), bytes);
    SetPieceParameters(cctx, poor ? kPoorPieceLevel : kPieceLevel);
    const std::size_t n = ZSTD_compress2(cctx, room.bytes.get(), bound, bytes.data(), bytes.size());
    if (ZSTD_isError(n)) return {};
    return ByteBlock(room.bytes.get(), room.bytes.get() + n);
}

struct PieceJob {
    ByteView bytes;
    ByteBlock result;
    bool done = false;
};

class PieceWorkers {
public:
    static PieceWorkers& instance() {
        static PieceWorkers* const workers = new PieceWorkers;  // kept to the end, threads too
        return *workers;
    }
    int count() const { return int(threads_.size()); }

    void post(const std::shared_ptr<PieceJob>& job) {
        {
            std::lock_guard lock(mutex_);
            todo_.push_back(job);
        }
        work_.notify_one();
    }

    void waitFor(const PieceJob& job) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return job.done; });
    }

    // Every idle worker lets go of its context and room; returns once all have.
    void dropMemory() {
        const std::lock_guard one(dropping_);  // one count of the workers at a time
        std::unique_lock lock(mutex_);
        ++generation_;
        dropped_ = 0;
        work_.notify_all();
        done_.wait(lock, [this] { return dropped_ == int(threads_.size()); });
    }

private:
    PieceWorkers() {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        const int n = std::clamp(cores, 1, kMaxPoorWorkers);
        for (int i = 0; i < n; ++i) threads_.emplace_back([this] { run(); });
    }

    void run() {
        std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx;
        Room room;
        std::unique_lock lock(mutex_);
        // From the first generation: a drop asked for before this thread ran counts on it too.
        int seen = 0;
        for (;;) {
            work_.wait(lock, [&] { return !todo_.empty() || generation_ != seen; });
            if (generation_ != seen) {
                seen = generation_;
                lock.unlock();
                cctx.reset();
                room = Room{};
                lock.lock();
                ++dropped_;
                done_.notify_all();
                continue;
            }
            const std::shared_ptr<PieceJob> job = todo_.front();
            todo_.pop_front();
            lock.unlock();
            if (!cctx) cctx.reset(ZSTD_createCCtx());
            ByteBlock result = CompressPieceWith(cctx.get(), room, job->bytes);
            lock.lock();
            job->result = std::move(result);
            job->done = true;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<PieceJob>> todo_;
    std::vector<std::thread> threads_;
    std::mutex dropping_;
    int generation_ = 0;
    int dropped_ = 0;
};

// Frames of unknown size (which CompressBytes never writes) are read in pieces into a
// result that may not grow past maxSize.
std::optional<ByteBlock> DecompressStreaming(ZSTD_DCtx* dctx, ByteView bytes, std::size_t maxSize) {
    ByteBlock out;
    std::size_t used = 0;
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    std::size_t status = 1;  // 0 once a frame is complete
    while (status != 0 || in.pos < in.size) {
        if (used == out.size()) {
            if (out.size() >= maxSize) return std::nullopt;  // more would have to come out
            const std::size_t grown = std::min(maxSize, std::max<std::size_t>(2 * out.size(), 1u << 16));
            out.reserve(grown);  // exactly: resize alone may double the capacity past maxSize
            out.resize(grown);
        }
        ZSTD_outBuffer o{out.data(), out.size(), used};
        const std::size_t inBefore = in.pos;
        status = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(status)) return std::nullopt;
        const bool progress = o.pos != used || in.pos != inBefore;
        used = o.pos;
        if (!progress) return std::nullopt;  // input ended inside a frame
    }
    out.resize(used);
    return out;
}

// Sum of the sizes the frames record: ZSTD_CONTENTSIZE_ERROR for anything but whole frames,
// ZSTD_CONTENTSIZE_UNKNOWN when a frame does not record its size.
unsigned long long RecordedSize(ByteView bytes) {
    unsigned long long total = 0;
    bool unknown = false;
    while (!bytes.empty()) {
        const std::size_t frame = ZSTD_findFrameCompressedSize(bytes.data(), bytes.size());
        if (ZSTD_isError(frame) || frame > bytes.size()) return ZSTD_CONTENTSIZE_ERROR;
        const unsigned long long size = ZSTD_getFrameContentSize(bytes.data(), frame);
        if (size == ZSTD_CONTENTSIZE_ERROR) return ZSTD_CONTENTSIZE_ERROR;
        if (size == ZSTD_CONTENTSIZE_UNKNOWN) {
            unknown = true;
        } else {
            if (total + size < total) return ZSTD_CONTENTSIZE_ERROR;
            total += size;
        }
        bytes = bytes.subspan(frame);
    }
    return unknown ? ZSTD_CONTENTSIZE_UNKNOWN : total;
}

}  // namespace

ByteBlock CompressBytes(ByteView bytes) {
    const std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    ByteBlock out;
    if (!cctx) return out;
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_contentSizeFlag, 1);
    // A checksum lets the reader tell a damaged block from a good one.
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
    // Refused by a library built without threads; then one thread does the work.
    const int workers = WorkersFor(bytes);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, workers);
    if (workers > 0 && SharedZstdPool() != nullptr) ZSTD_CCtx_refThreadPool(cctx.get(), SharedZstdPool());
    // The input stays in place until the end, so zstd may read it there (ZSTD_compress2 says
    // the same of its input).
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_stableInBuffer, 1);
    // Every frame records the size, which is known in advance.
    ZSTD_CCtx_setPledgedSrcSize(cctx.get(), bytes.size());
    // Compressed straight into the result: the capacity for the worst case is reserved but left
    // untouched (never paged in); only the part written is filled, in steps. A separate buffer
    // copied out at the end cost another allocation and copy of the whole result (about 60 ms
    // per 100 MB).
    const std::size_t bound = ZSTD_compressBound(bytes.size());
    const std::size_t step = std::min(bound, kOutputStep);
    out.reserve(bound + step);
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    std::size_t used = 0;
    for (;;) {
        out.resize(used + step);  // within the capacity reserved, unless zstd needs more
        ZSTD_outBuffer o{out.data(), out.size(), used};
        const std::size_t remaining = ZSTD_compressStream2(cctx.get(), &o, &in, ZSTD_e_end);
        used = o.pos;
        if (ZSTD_isError(remaining)) {
            out.clear();
            return out;
        }
        if (remaining == 0) break;
    }
    out.resize(used);
    return out;
}

std::optional<ByteBlock> DecompressBytes(ByteView bytes, std::size_t maxSize) {
    // Sum of the sizes recorded in the frames, checked against maxSize before anything is
    // allocated; a forged size larger than the data cannot make us reserve more than that.
    if (bytes.empty()) return std::nullopt;  // not even a frame header
    const unsigned long long total = RecordedSize(bytes);
    if (total == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
    const std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx) return std::nullopt;
    if (total == ZSTD_CONTENTSIZE_UNKNOWN) {
        // The window a frame asks for is working memory too: keep it within maxSize.
        const int windowLog = std::clamp(static_cast<int>(std::bit_width(maxSize)), 10, 27);
        ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, windowLog);
        return DecompressStreaming(dctx.get(), bytes, maxSize);
    }
    if (total > maxSize) return std::nullopt;
    ByteBlock out(static_cast<std::size_t>(total));
    const std::size_t got =
        ZSTD_decompressDCtx(dctx.get(), out.data(), out.size(), bytes.data(), bytes.size());
    if (ZSTD_isError(got) || got != out.size()) return std::nullopt;
    return out;
}

namespace {

// Input is read this much at a time: large enough that a source's call costs nothing, small
// beside a block.
constexpr std::size_t kInputPiece = 1u << 20;
// A frame may ask the reader for a window this large at most (the writer's frames use 2 MB).
constexpr int kStreamWindowLogMax = 24;

// The size the first frame records, when the bytes hold its whole header and it records one.
std::optional<std::uint64_t> RecordedFrameSize(ByteView firstBytes) {
    const unsigned long long size = ZSTD_getFrameContentSize(firstBytes.data(), firstBytes.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return std::nullopt;
    return size;
}

}  // namespace

std::optional<std::uint64_t> RecordedDecompressedSize(ByteView firstBytes) {
    return RecordedFrameSize(firstBytes);
}

std::uint64_t MostDecompressedFrom(std::uint64_t compressedBytes) {
    return (compressedBytes / 4 + 1) * ZSTD_BLOCKSIZE_MAX;
}

std::optional<std::size_t> DecompressInto(const ByteSource& source, std::span<std::uint8_t> out) {
    const std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx) return std::nullopt;
    // zstd keeps its history in `out` itself, which stays in place for the whole call.
    ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_stableOutBuffer, 1);
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(kInputPiece);
    ZSTD_outBuffer o{out.data(), out.size(), 0};
    ZSTD_inBuffer in{piece.get(), 0, 0};
    std::size_t status = 1;  // 0 once a frame is complete
    bool any = false;
    for (;;) {
        if (in.pos == in.size) {
            const std::ptrdiff_t n = source({piece.get(), kInputPiece});
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            in = {piece.get(), std::size_t(n), 0};
            if (!any) {
                const auto recorded = RecordedFrameSize({piece.get(), std::size_t(n)});
                if (recorded && *recorded > out.size()) return std::nullopt;
                any = true;
            }
        }
        const std::size_t inBefore = in.pos;
        const std::size_t outBefore = o.pos;
        status = ZSTD_decompressStream(dctx.get(), &o, &in);
        if (ZSTD_isError(status)) return std::nullopt;
        if (in.pos == inBefore && o.pos == outBefore) return std::nullopt;  // no room left in `out`
    }
    if (!any || status != 0) return std::nullopt;  // nothing at all, or cut inside a frame
    return o.pos;
}

struct DecompressionStream::Impl {
    ByteSource source;
    std::uint64_t maxSize = 0;
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx{ZSTD_createDCtx()};
    std::unique_ptr<std::uint8_t[]> piece = std::make_unique_for_overwrite<std::uint8_t[]>(kInputPiece);
    ZSTD_inBuffer in{nullptr, 0, 0};
    std::size_t status = 1;
    std::uint64_t produced = 0;
    std::optional<std::uint64_t> firstFrameSize;  // as the first frame records it
    bool firstFrameDone = false;
    bool any = false;
    bool sourceEnded = false;
    bool failed = false;
};

DecompressionStream::DecompressionStream(ByteSource source, std::uint64_t maxSize)
    : impl_(std::make_unique<Impl>()) {
    impl_->source = std::move(source);
    impl_->maxSize = maxSize;
    impl_->in.src = impl_->piece.get();
    if (!impl_->dctx) {
        impl_->failed = true;
        return;
    }
    ZSTD_DCtx_setParameter(impl_->dctx.get(), ZSTD_d_windowLogMax, kStreamWindowLogMax);
}

DecompressionStream::~DecompressionStream() = default;

std::optional<std::size_t> DecompressionStream::read(std::span<std::uint8_t> out) {
    Impl& d = *impl_;
    std::size_t given = 0;
    while (!d.failed && given < out.size()) {
        if (d.in.pos == d.in.size && !d.sourceEnded) {
            const std::ptrdiff_t n = d.source({d.piece.get(), kInputPiece});
            if (n < 0) {
                d.failed = true;
                break;
            }
            if (n == 0) {
                d.sourceEnded = true;
            } else {
                d.in = {d.piece.get(), std::size_t(n), 0};
                if (!d.any) {
                    d.firstFrameSize = RecordedFrameSize({d.piece.get(), std::size_t(n)});
                    if (d.firstFrameSize && *d.firstFrameSize > d.maxSize) d.failed = true;
                    d.any = true;
                }
                continue;
            }
        }
        if (d.sourceEnded && d.in.pos == d.in.size && d.status == 0 && d.any) break;  // all given
        ZSTD_outBuffer o{out.data(), out.size(), given};
        const std::size_t inBefore = d.in.pos;
        d.status = ZSTD_decompressStream(d.dctx.get(), &o, &d.in);
        const bool progress = o.pos != given || d.in.pos != inBefore;
        d.produced += o.pos - given;
        given = o.pos;
        if (ZSTD_isError(d.status) || d.produced > d.maxSize || (!progress && d.sourceEnded)) d.failed = true;
        // A frame that ends short of the size it records is damaged.
        if (d.status == 0 && !d.firstFrameDone) {
            d.firstFrameDone = true;
            if (d.firstFrameSize && d.produced != *d.firstFrameSize) d.failed = true;
        }
    }
    if (d.failed) return std::nullopt;
    return given;
}

ByteBlock CompressPiece(ByteView bytes) {
    const std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    Room room;
    return CompressPieceWith(cctx.get(), room, bytes);
}

struct CompressionQueue::Jobs {
    mutable std::mutex mutex;  // one thread may submit while another takes
    std::deque<std::shared_ptr<PieceJob>> queued;
};

CompressionQueue::CompressionQueue() : jobs_(std::make_unique<Jobs>()) {}

CompressionQueue::~CompressionQueue() {
    // The workers read the bytes of every queued piece: they must be done before they go.
    std::lock_guard lock(jobs_->mutex);
    for (const auto& job : jobs_->queued) PieceWorkers::instance().waitFor(*job);
}

void CompressionQueue::submit(ByteView bytes) {
    auto job = std::make_shared<PieceJob>();
    job->bytes = bytes;
    {
        std::lock_guard lock(jobs_->mutex);
        jobs_->queued.push_back(job);
    }
    PieceWorkers::instance().post(job);
}

ByteBlock CompressionQueue::take() {
    std::shared_ptr<PieceJob> job;
    {
        std::lock_guard lock(jobs_->mutex);
        if (jobs_->queued.empty()) return {};
        job = jobs_->queued.front();
        jobs_->queued.pop_front();
    }
    PieceWorkers::instance().waitFor(*job);
    return std::move(job->result);
}

std::size_t CompressionQueue::queued() const {
    std::lock_guard lock(jobs_->mutex);
    return jobs_->queued.size();
}

int CompressionQueue::workers() { return PieceWorkers::instance().count(); }

void CompressionQueue::releaseMemory() { PieceWorkers::instance().dropMemory(); }
