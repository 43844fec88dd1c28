#pragma once
// Small pictures and pointer files built in code, read back pixel by pixel, for the picture,
// canvas and editor tests.
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/picture.h"

// A picture whose every byte differs from its neighbours: pixel (x, y) has blue 10 + 40x + y,
// green 100 + x + 30y and red 200 - 7x - 3y (all kept below 256 for up to 5 x 5 pixels).
QImage PatternImage(int width, int height);
QRgb PatternPixel(int x, int y);

// One pixel of a Format_BGR888 image, as blue, green, red.
struct Bgr {
    std::uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Bgr&) const = default;
};
Bgr PixelAt(const QImage& image, int x, int y);
Bgr Inverted(Bgr c);

// `image` written in `format` by Qt's writer (empty when it fails).
ByteBlock Encoded(const QImage& image, const char* format);

// A 1-bit 8 x 4 pointer (.cur, one image). Per pixel the ROWS give the kind (top row first):
// 't' transparent (AND 1, colour black), 'i' inverting (AND 1, colour white),
// 'b' black (AND 0, colour black), 'w' white (AND 0, colour white).
extern const char* const kPointerRows[4];
ByteBlock PointerFile();

// A colour as red, green, blue, each 0 to 255.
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
