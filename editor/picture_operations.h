#pragma once
// The colour filters and turns applied to canvases: each takes its picture, works on a copy and
// makes the result the target canvas's background picture, so that the canvas shows it and a
// later CanvasPictureBytes returns it. The amount is the slider's position minus 100.
#include "platform/canvas.h"

// The filters walk the source picture; the caller gives one of the target canvas's size.
void ShiftColorChannel(ByteView source, Canvas& target, int amount, int channelStart);
void AdjustBrightness(ByteView source, Canvas& target, int amount);
void AdjustContrast(ByteView source, Canvas& target, int amount);
void AdjustSaturation(ByteView source, Canvas& target, int amount);

// The quarter turns give the canvas the swapped size (its place stays) before the turned picture;
// the half turn keeps its size.
void RotateClockwise(Canvas& canvas);
void RotateCounterClockwise(Canvas& canvas);
void Rotate180(Canvas& canvas);
