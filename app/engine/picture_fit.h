#pragma once
// A recording keeps one screen size from start to end; a snapshot of another size (the screen was
// resized meanwhile) is cropped or padded with black to it, anchored at the top-left corner.
#include "platform/picture.h"

// `out` := a picture of width x height holding `snapshot`'s pixels at the same screen places.
// A snapshot that is not valid PictureBytes gives an all-black picture.
void FitPictureBytes(ByteView snapshot, int width, int height, PictureBytes& out);

// True when `snapshot` is valid PictureBytes of exactly width x height.
bool HasPictureSize(ByteView snapshot, int width, int height);
