#pragma once
// The colour filters of the image editor, as pure functions: a picture and an amount in, the
// filtered picture out. The amount runs from -100 to +100 (a slider's position minus 100);
// values outside are taken as the nearest end. Every filter keeps the 54 header bytes and the
// row padding of the source byte for byte; a source that is not a 24-bit picture with its pixels
// right behind the header is returned unchanged.
#include "editor/picture_layout.h"
#include "platform/picture.h"

// 1-based position of a channel's byte in the first pixel, as the channel sliders name them.
inline constexpr int kBlueChannelStart = 55;
inline constexpr int kGreenChannelStart = 56;
inline constexpr int kRedChannelStart = 57;

// The clamp of the filters that add: 254 or more gives 254, then 0 or less gives 1.
constexpr int ClampLevel(int value) {
    if (value >= 254) value = 254;
    if (value <= 0) value = 1;
    return value;
}

// One channel of every pixel moves by the amount and is clamped; the other two stay. The pass
// runs also for amount 0, so that channel's 0 becomes 1 and 255 becomes 254.
PictureBytes ShiftedColorChannel(ByteView source, int amount, int channelStart);

// All three channels move by the amount and are clamped; amount 0 leaves the picture as it is.
PictureBytes BrightnessAdjusted(ByteView source, int amount);

// Mean grey level of the whole picture: trunc((SR / N + SG / N + SB / N) / 3) with exact sums.
int ContrastMean(ByteView picture);

// Channels move away from the mean grey level by the amount (clamped), or towards it by the
// amount's percent of their distance without passing it.
PictureBytes ContrastAdjusted(ByteView source, int amount);

// Per pixel: the largest and smallest channels move apart (amount > 0), or all three move
// towards the pixel's own grey level (amount < 0).
PictureBytes SaturationAdjusted(ByteView source, int amount);

// The same filters in place on pixel rows laid out as `layout` says (a canvas's own pixels, for
// one), so that a large picture needs no second copy.
void ShiftColorChannelInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount, int channelStart);
void AdjustBrightnessInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount);
int ContrastMean(const std::uint8_t* pixels, const PictureLayout& layout);
void AdjustContrastInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount);
void AdjustSaturationInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount);
