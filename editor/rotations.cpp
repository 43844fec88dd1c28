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

// A zeroed picture of the quarter turn's size; zero padding comes with it.
PictureBytes QuarterTurnResult(const PictureLayout& source) {
    return MakePictureBytes(source.height, source.width);
}

// Destination row i (stored order, from 0), pixel j is `sourceOf(i, j)` of the source.
template <typename SourcePixel>
void FillQuarterTurn(PictureBytes& result, const PictureLayout& to, SourcePixel sourceOf) {
    std::uint8_t* pixels = result.data() + kPictureHeaderSize;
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

PictureBytes RotatedClockwise(ByteView source) {
    const auto from = ExactPictureLayout(source);
    if (!from) return PictureBytes(source.begin(), source.end());
    PictureBytes result = QuarterTurnResult(*from);
    const PictureLayout to{from->height, from->width, std::size_t(PictureStride(from->height))};
    const std::uint8_t* sourcePixels = source.data() + kPictureHeaderSize;
    const int lastColumn = from->width - 1;
    // Destination row i, pixel j is source row j, pixel W - 1 - i.
    FillQuarterTurn(result, to, [&](int i, int j) {
        return from->row(sourcePixels, j) + 3 * std::size_t(lastColumn - i);
    });
    return result;
}

PictureBytes RotatedCounterClockwise(ByteView source) {
    const auto from = ExactPictureLayout(source);
    if (!from) return PictureBytes(source.begin(), source.end());
    PictureBytes result = QuarterTurnResult(*from);
    const PictureLayout to{from->height, from->width, std::size_t(PictureStride(from->height))};
    const std::uint8_t* sourcePixels = source.data() + kPictureHeaderSize;
    const int lastRow = from->height - 1;
    // Destination row i, pixel k is source row H - 1 - k, pixel i.
    FillQuarterTurn(result, to, [&](int i, int k) {
        return from->row(sourcePixels, lastRow - k) + 3 * std::size_t(i);
    });
    return result;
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
