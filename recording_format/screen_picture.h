#pragma once
// The screen a recording rebuilds: a PictureBytes image (54-byte header, rows bottom-up at the
// row stride) that starts all black and takes each PixelRun at its 1-based position.
#include <cstdlib>
#include <memory>

#include "recording_format/recording_layout.h"

class ScreenPicture {
public:
    ScreenPicture() = default;
    // The header, then stride x height zero bytes. A size outside CheckScreenSize gives an
    // empty picture (0 x 0) that takes no run.
    ScreenPicture(const std::array<std::uint8_t, kScreenHeaderSize>& header, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::int64_t stride() const { return ScreenStride(width_); }
    ByteView bytes() const { return {bytes_.get(), size_}; }       // the whole PictureBytes
    const std::uint8_t* pixels() const { return bytes_.get() + kScreenHeaderSize; }  // position 55
    std::uint8_t* mutablePixels() { return bytes_.get() + kScreenHeaderSize; }

    // Copies the run's bytes to positions runStart .. runStart + runLength - 1. A run must lie
    // within the pixel area (positions 55 to 54 + stride x height). Checking against the whole
    // area rather than each row's pixels means a run reaching into a row's padding is applied:
    // padding bytes are never shown, so the picture on screen is the same.
    ReadStatus applyRun(const PixelRun& run, ByteView runBytes);

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // calloc: a large black picture costs no page until a run writes to it.
    std::unique_ptr<std::uint8_t[], Free> bytes_;
    std::size_t size_ = 0;
    int width_ = 0;
    int height_ = 0;
};
