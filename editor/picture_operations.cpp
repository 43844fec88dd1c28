/*
 * Applies colour filters, flips and turns to canvases. The source overloads hand a filtered copy
 * of the given bytes to the target. The in-place ones go through ChangeRows, whose negative-stride
 * layout makes stored row 0 the picture's bottom row, as in PictureBytes. Quarter turns first
 * resize the canvas to the swapped size, then write the turned source into its pixels.
 */
#include "editor/picture_operations.h"

#include <algorithm>

#include "editor/colour_filters.h"
#include "editor/picture_layout.h"
#include "editor/rotations.h"

namespace {

// Runs `change` on the canvas's own pixel rows, in the stored order of PictureBytes.
template <typename Change>
void ChangeRows(Canvas& canvas, Change change) {
    canvas.changePicture([&](QImage& image) {
        std::uint8_t* pixels = nullptr;
        const PictureLayout layout = StoredRowsOf(image, pixels);
        change(pixels, layout);
    });
}

void QuarterTurn(Canvas& canvas, ByteView source, bool (*turn)(ByteView, std::uint8_t*, const PictureLayout&)) {
    // Read before the resize swaps them: an 800 x 600 canvas becomes 600 x 800.
    const int width = canvas.width();
    const int height = canvas.height();
    canvas.releasePicture();
    MoveControl(canvas, {}, {}, height, width);
    // The turn reads only source, since the canvas's old pixels were released above.
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) { turn(source, pixels, layout); });
}

}  // namespace

void ShiftColorChannel(ByteView source, Canvas& target, int amount, int channelStart) {
    target.setBackgroundPicture(ShiftedColorChannel(source, amount, channelStart));
}

void AdjustBrightness(ByteView source, Canvas& target, int amount) {
    target.setBackgroundPicture(BrightnessAdjusted(source, amount));
}

void AdjustContrast(ByteView source, Canvas& target, int amount) {
    target.setBackgroundPicture(ContrastAdjusted(source, amount));
}

void AdjustSaturation(ByteView source, Canvas& target, int amount) {
    target.setBackgroundPicture(SaturationAdjusted(source, amount));
}

void ShiftColorChannel(Canvas& canvas, int amount, int channelStart) {
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        ShiftColorChannelInPlace(pixels, layout, amount, channelStart);
    });
}

void AdjustBrightness(Canvas& canvas, int amount) {
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustBrightnessInPlace(pixels, layout, amount);
    });
}

void AdjustContrast(Canvas& canvas, int amount) {
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustContrastInPlace(pixels, layout, amount);
    });
}

void AdjustSaturation(Canvas& canvas, int amount) {
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustSaturationInPlace(pixels, layout, amount);
    });
}

void InvertColours(Canvas& canvas) {
    ChangeRows(canvas, [](std::uint8_t* pixels, const PictureLayout& layout) {
        for (int r = 0; r < layout.height; ++r) {
            std::uint8_t* row = layout.row(pixels, r);
            // Only the 3 * width colour bytes of each row change; row padding is left as it is.
            for (int i = 0; i < 3 * layout.width; ++i) row[i] = std::uint8_t(255 - row[i]);
        }
    });
}

void Mirror(Canvas& canvas, bool leftToRight) {
    ChangeRows(canvas, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        if (!leftToRight) {
            // Swapping whole rows from both ends flips top to bottom: with 5 rows, rows 0 and 4
            // swap, then 1 and 3, and row 2 stays.
            for (int top = 0, bottom = layout.height - 1; top < bottom; ++top, --bottom) {
                std::swap_ranges(layout.row(pixels, top), layout.row(pixels, top) + 3 * layout.width,
                                 layout.row(pixels, bottom));
            }
            return;
        }
        for (int r = 0; r < layout.height; ++r) {
            std::uint8_t* left = layout.row(pixels, r);
            // right starts at the row's last pixel. With width 4, the pixels at bytes 0 and 9
            // swap, then those at 3 and 6, and the loop ends once the pointers cross.
            std::uint8_t* right = left + 3 * std::size_t(layout.width - 1);
            for (; left < right; left += 3, right -= 3) std::swap_ranges(left, left + 3, right);
        }
    });
}

void RotateClockwise(Canvas& canvas, ByteView source) { QuarterTurn(canvas, source, RotateClockwiseInto); }

void RotateCounterClockwise(Canvas& canvas, ByteView source) {
    QuarterTurn(canvas, source, RotateCounterClockwiseInto);
}

// The half turn needs no source: it works on the canvas's own rows.
void Rotate180(Canvas& canvas) { ChangeRows(canvas, Rotate180InPlace); }
