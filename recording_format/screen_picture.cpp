/*
 * Allocates the zeroed picture once, copies the header in, then lets each run overwrite bytes at
 * its 1-based position after checking sign, bounds and length.
 */
#include "recording_format/screen_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

ScreenPicture::ScreenPicture(const std::array<std::uint8_t, kScreenHeaderSize>& header, int width,
                             int height) {
    // A size outside the limits becomes 0 x 0, so only the header is allocated.
    if (!CheckScreenSize(width, height).ok()) {
        width = 0;
        height = 0;
    }
    width_ = width;
    height_ = height;
    // Example: width 1366 gives stride (4098 + 3) / 4 * 4 = 4100; at height 768 that is 3,148,800
    // pixel bytes plus 54.
    size_ = kScreenHeaderSize + std::size_t(ScreenStride(width) * height);
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size_, 1)));
    if (!bytes_) throw std::bad_alloc();
    std::copy(header.begin(), header.end(), bytes_.get());
}

ReadStatus ScreenPicture::applyRun(const PixelRun& run, ByteView runBytes) {
    if (run.runLength < 0) {
        return ReadStatus::Error("a pixel run at position " + std::to_string(run.runStart) +
                                 " has a negative length (" + std::to_string(run.runLength) + ")");
    }
    const std::int64_t start = run.runStart;
    const std::int64_t length = run.runLength;
    // Example: stride 4100 and height 768 give last position 54 + 3,148,800 = 3,148,854.
    const std::int64_t lastPosition = kFirstPixelPosition - 1 + stride() * height_;
    if (start < kFirstPixelPosition || start + length - 1 > lastPosition ||
        runBytes.size() != std::size_t(length)) {
        return ReadStatus::Error("a pixel run of " + std::to_string(length) + " bytes at position " +
                                 std::to_string(start) + " lies outside the picture (positions " +
                                 std::to_string(kFirstPixelPosition) + " to " +
                                 std::to_string(lastPosition) + ")");
    }
    // Position p is byte p - 1, so position 55 is the first byte after the 54-byte header.
    if (length > 0) std::memcpy(bytes_.get() + (start - 1), runBytes.data(), std::size_t(length));
    return {};
}
