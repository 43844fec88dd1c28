// CompressStream: zstd's streaming interface with the settings of CompressBytes.
#include <zstd.h>

#include "platform/compression.h"

namespace {

constexpr int kLevel = 3;  // as CompressBytes

// Lets the unique_ptr free the context through zstd's own call.
struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

}  // namespace

struct CompressStream::Impl {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx{ZSTD_createCCtx()};
    std::function<bool(ByteView)> write;
    // One buffer of zstd's suggested output size, reused for every round of step, so `write` must
    // take the bytes before it returns.
    ByteBlock out = ByteBlock(ZSTD_CStreamOutSize());
    // Once false after a failure, add and finish return false without calling zstd again.
    bool ok = true;
    bool finished = false;

    // Runs zstd over `in` with `mode`, handing on every filled output buffer.
    bool step(ZSTD_inBuffer& in, ZSTD_EndDirective mode) {
        for (;;) {
            ZSTD_outBuffer o{out.data(), out.size(), 0};
            const std::size_t remaining = ZSTD_compressStream2(cctx.get(), &o, &in, mode);
            if (ZSTD_isError(remaining)) return false;
            if (o.pos > 0 && !write(ByteView(out.data(), o.pos))) return false;
            // With ZSTD_e_continue a call ends once all of `in` is consumed; with ZSTD_e_end it
            // ends only once zstd reports nothing left to flush, which may take several rounds.
            const bool done = mode == ZSTD_e_end ? remaining == 0 : in.pos == in.size;
            if (done) return true;
        }
    }
};

CompressStream::CompressStream(std::uint64_t totalBytes, std::function<bool(ByteView)> write)
    : impl_(std::make_unique<Impl>()) {
    impl_->write = std::move(write);
    ZSTD_CCtx* c = impl_->cctx.get();
    // The context is unusable if creation failed or any setting was refused; the pledged size goes
    // into the frame header.
    impl_->ok = c != nullptr && !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel)) &&
                !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1)) &&
                !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1)) &&
                !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(c, totalBytes));
}

CompressStream::~CompressStream() = default;

bool CompressStream::add(ByteView piece) {
    if (!impl_->ok || impl_->finished) return false;
    ZSTD_inBuffer in{piece.data(), piece.size(), 0};
    impl_->ok = impl_->step(in, ZSTD_e_continue);
    return impl_->ok;
}

bool CompressStream::finish() {
    if (!impl_->ok || impl_->finished) return false;
    // Set before the final step, so a failed finish cannot be tried again either.
    impl_->finished = true;
    ZSTD_inBuffer in{nullptr, 0, 0};
    // zstd itself refuses to end a frame whose pledged size was not met.
    impl_->ok = impl_->step(in, ZSTD_e_end);
    return impl_->ok;
}
