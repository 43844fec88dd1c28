/*
 * Both functions read sizes through the picture helpers and find the pixels through the 32-bit
 * offset stored at byte 10 of the header.
 */
#include "app/engine/picture_fit.h"

#include <algorithm>
#include <cstring>

bool HasPictureSize(ByteView snapshot, int width, int height) {
    // Besides the size, the pixels must start right after the header, because callers index rows
    // from kPictureHeaderSize.
    return IsPictureBytes(snapshot) && PictureBytesWidth(snapshot) == width &&
           PictureBytesHeight(snapshot) == height &&
           ReadLE<std::uint32_t>(snapshot.data() + 10) == std::uint32_t(kPictureHeaderSize);
}

void FitPictureBytes(ByteView snapshot, int width, int height, PictureBytes& out) {
    const std::size_t stride = PictureStride(width);
    // The zero fill is the black padding, and it is also the result for an invalid snapshot.
    out.assign(kPictureHeaderSize + stride * std::size_t(height), 0);
    WritePictureHeader(out.data(), width, height);
    if (!IsPictureBytes(snapshot)) return;
    const int srcWidth = PictureBytesWidth(snapshot);
    const int srcHeight = PictureBytesHeight(snapshot);
    const std::size_t srcStride = PictureStride(srcWidth);
    const std::uint8_t* srcPixels = snapshot.data() + ReadLE<std::uint32_t>(snapshot.data() + 10);
    // Only the overlap is copied. For example, a 1920x1080 snapshot fitted to 1280x720 copies its
    // top 720 rows, 3*1280 = 3840 bytes each.
    const std::size_t rowBytes = 3 * std::size_t(std::min(width, srcWidth));
    // Rows are stored bottom-up; row t counted from the top is stored at index height - 1 - t.
    for (int t = 0; t < std::min(height, srcHeight); ++t) {
        std::memcpy(out.data() + kPictureHeaderSize + std::size_t(height - 1 - t) * stride,
                    srcPixels + std::size_t(srcHeight - 1 - t) * srcStride, rowBytes);
    }
}
