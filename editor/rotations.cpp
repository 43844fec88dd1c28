#include "editor/rotations.h"

#include <algorithm>

#include "editor/picture_layout.h"

namespace {

// Pixels are copied in square tiles so that the rows read across and the rows written stay in
// the cache together.
constexpr int kTile = 8;

inline void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Destination row i (stored order, from 0), pixel j is `sourceOf(i, j)` of the source.
template <typename SourcePixel>
void FillQuarterTurn(std::uint8_t* pixels, const PictureLayout& to, SourcePixel sourceOf) {
    for (int i0 = 0; i0 < to.height; i0 += kTile) {
        const int i1 = std::min(to.height, i0 + kTile);
        for (int j0 = 0; j0 < to.width; j0 += kTile) {
            const int j1 = std::min(to.width, j0 + kTile);
            for (int i = i0; i < i1; ++i) {
                std::uint8_t* out = to.row(pixels, i) + 3 * std::size_t(j0);
                for (int j = j0; j < j1; ++j, out += 3) CopyPixel(out, sourceOf(i, j));
            }
        }
    }
}

}  // namespace

bool RotateClockwiseInto(ByteView source, std::uint8_t* pixels, const PictureLayout& to) {
    const auto from = ExactPictureLayout(source);
    if (!from || to.width != from->height || to.height != from->width) return false;
    const std::uint8_t* sourcePixels = source.data() + kPictureHeaderSize;
    const int lastColumn = from->width - 1;
    // Destination row i, pixel j is source row j, pixel W - 1 - i.
    FillQuarterTurn(pixels, to, [&](int i, int j) { return from->row(sourcePixels, j) + 3 * std::size_t(lastColumn - i); });
    return true;
}

bool RotateCounterClockwiseInto(ByteView source, std::uint8_t* pixels, const PictureLayout& to) {
    const auto from = ExactPictureLayout(source);
    if (!from || to.width != from->height || to.height != from->width) return false;
    const std::uint8_t* sourcePixels = source.data() + kPictureHeaderSize;
    const int lastRow = from->height - 1;
    // Destination row i, pixel k is source row H - 1 - k, pixel i.
    FillQuarterTurn(pixels, to, [&](int i, int k) { return from->row(sourcePixels, lastRow - k) + 3 * std::size_t(i); });
    return true;
}

namespace {

// A zeroed picture of the quarter turn's size (zero padding comes with it), filled by `turn`.
PictureBytes QuarterTurned(ByteView source, bool (*turn)(ByteView, std::uint8_t*, const PictureLayout&)) {
    const auto from = ExactPictureLayout(source);
    if (!from) return PictureBytes(source.begin(), source.end());
    PictureBytes result = MakePictureBytes(from->height, from->width);
    turn(source, result.data() + kPictureHeaderSize, *ExactPictureLayout(result));
    return result;
}

}  // namespace

PictureBytes RotatedClockwise(ByteView source) { return QuarterTurned(source, RotateClockwiseInto); }

PictureBytes RotatedCounterClockwise(ByteView source) { return QuarterTurned(source, RotateCounterClockwiseInto); }

void Rotate180InPlace(std::uint8_t* pixels, const PictureLayout& layout) {
    // Row k and row H - 1 - k trade places, each read backwards; a middle row turns on itself.
    for (int k = 0, last = layout.height - 1; k <= last; ++k, --last) {
        std::uint8_t* a = layout.row(pixels, k);
        std::uint8_t* b = layout.row(pixels, last) + 3 * std::size_t(layout.width - 1);
        const int count = k == last ? layout.width / 2 : layout.width;
        for (int i = 0; i < count; ++i, a += 3, b -= 3) {
            std::swap_ranges(a, a + 3, b);
        }
    }
}

PictureBytes Rotated180(ByteView source) {
    const auto from = ExactPictureLayout(source);
    if (!from) return PictureBytes(source.begin(), source.end());
    // The source's header, then zeroed rows of the source's length.
    PictureBytes result(kPictureHeaderSize + from->stride * std::size_t(from->height), 0);
    std::copy_n(source.begin(), kPictureHeaderSize, result.begin());
    const std::uint8_t* sourcePixels = source.data() + kPictureHeaderSize;
    std::uint8_t* pixels = result.data() + kPictureHeaderSize;
    // Destination row k, pixel i is source row H - 1 - k, pixel W - 1 - i.
    for (int k = 0; k < from->height; ++k) {
        const std::uint8_t* in = from->row(sourcePixels, from->height - 1 - k) + 3 * std::size_t(from->width - 1);
        std::uint8_t* out = from->row(pixels, k);
        for (int i = 0; i < from->width; ++i, in -= 3, out += 3) CopyPixel(out, in);
    }
    return result;
}
