#pragma once
// Quarter and half turns of a picture, as pure functions. A quarter turn of a W x H picture is
// H wide and W high, with a header for that size (bfSize and biSizeImage from its own rows); a
// half turn keeps the source's header byte for byte. The padding of every result is zero. A
// source that is not a 24-bit picture with its pixels right behind the header is returned as it is.
#include "editor/picture_layout.h"
#include "platform/picture.h"

PictureBytes RotatedClockwise(ByteView source);
PictureBytes RotatedCounterClockwise(ByteView source);
PictureBytes Rotated180(ByteView source);

// The quarter turns written into the rows of a picture of the turned size laid out as `to` says
// (a canvas's own pixels, for one); false, writing nothing, when `source` is not a plain picture
// or `to` is not of the turned size.
bool RotateClockwiseInto(ByteView source, std::uint8_t* pixels, const PictureLayout& to);
bool RotateCounterClockwiseInto(ByteView source, std::uint8_t* pixels, const PictureLayout& to);
// The half turn in place.
void Rotate180InPlace(std::uint8_t* pixels, const PictureLayout& layout);
