#pragma once
// Small pictures for the editor's tests, built and read pixel by pixel.
#include <array>
#include <functional>
#include <vector>

#include "platform/picture.h"

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture whose pixel x of stored row r (both from 0; row 0 is the bottom row) is pixel(x, r).
// The padding bytes are filled with `padding` so that tests see whether a routine touches them.
PictureBytes PictureOf(int width, int height, const std::function<Rgb(int x, int storedRow)>& pixel,
                       std::uint8_t padding = 0);
PictureBytes UniformPicture(int width, int height, Rgb colour, std::uint8_t padding = 0);
// Pseudo-random colours, with many ties between channels and many 0 and 255 values mixed in.
PictureBytes RandomPicture(int width, int height, std::uint32_t seed, std::uint8_t padding = 0);

Rgb PixelAt(const PictureBytes& picture, int x, int storedRow);
// The padding bytes of every row, in order.
std::vector<std::uint8_t> PaddingBytes(const PictureBytes& picture);

void PrintTo(const Rgb& colour, std::ostream* out);
