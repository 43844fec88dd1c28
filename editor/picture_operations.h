#pragma once
// The colour filters, flips and turns applied to canvases. Those given a source (the adjust
// dialog's previews) filter a copy of it and make the result the target canvas's background;
// those given only a canvas change its own pixels in place (the result becomes its background),
// so that a large picture in the editor needs no second copy. The amount is the slider's
// position minus 100.
#include "platform/canvas.h"

// The filters walk the source picture; the caller gives one of the target canvas's size.
void ShiftColorChannel(ByteView source, Canvas& target, int amount, int channelStart);
void AdjustBrightness(ByteView source, Canvas& target, int amount);
void AdjustContrast(ByteView source, Canvas& target, int amount);
void AdjustSaturation(ByteView source, Canvas& target, int amount);

void ShiftColorChannel(Canvas& canvas, int amount, int channelStart);
void AdjustBrightness(Canvas& canvas, int amount);
void AdjustContrast(Canvas& canvas, int amount);
void AdjustSaturation(Canvas& canvas, int amount);
// Every colour value c becomes 255 - c.
void InvertColours(Canvas& canvas);
// Left to right, or top to bottom.
void Mirror(Canvas& canvas, bool leftToRight);

// The quarter turns give the canvas the swapped size (its place stays) and the turned `source`,
// which is the canvas's picture as PictureBytes (the editor's undo copy of it, say): the canvas
// lets go of its own pixels first, so that the picture is never held three times. The half
// turn keeps the size and turns in place.
void RotateClockwise(Canvas& canvas, ByteView source);
void RotateCounterClockwise(Canvas& canvas, ByteView source);
void Rotate180(Canvas& canvas);
