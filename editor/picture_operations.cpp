#include "editor/picture_operations.h"

#include "editor/colour_filters.h"
#include "editor/rotations.h"

namespace {

void QuarterTurn(Canvas& canvas, PictureBytes (*turn)(ByteView)) {
    const PictureBytes source = CanvasPictureBytes(canvas);
    const int width = canvas.width();
    const int height = canvas.height();
    const PictureBytes turned = turn(source);
    MoveControl(canvas, {}, {}, height, width);
    canvas.setBackgroundPicture(turned);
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

void RotateClockwise(Canvas& canvas) { QuarterTurn(canvas, RotatedClockwise); }

void RotateCounterClockwise(Canvas& canvas) { QuarterTurn(canvas, RotatedCounterClockwise); }

void Rotate180(Canvas& canvas) { canvas.setBackgroundPicture(Rotated180(CanvasPictureBytes(canvas))); }
