#pragma once
// Quarter and half turns of a picture, as pure functions. A quarter turn of a W x H picture is
// H wide and W high, with a header for that size (bfSize and biSizeImage from its own rows); a
// half turn keeps the source's header byte for byte. The padding of every result is zero. A
// source that is not a 24-bit picture with its pixels right behind the header is returned as it is.
#include "platform/picture.h"

PictureBytes RotatedClockwise(ByteView source);
PictureBytes RotatedCounterClockwise(ByteView source);
PictureBytes Rotated180(ByteView source);
