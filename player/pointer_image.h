#pragma once
// The mouse pointer the player draws at the recorded position: a 326-byte .cur file (one 32 x 32
// monochrome image, hotspot 0, 0) holding an arrow 11 pixels wide and 19 high with its tip at the
// top left corner; black outline, inverting inside, transparent elsewhere.
#include "platform/bytes.h"

inline constexpr std::size_t kPointerImageSize = 326;

ByteView PointerImageBytes();
