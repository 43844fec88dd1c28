#pragma once
// Small pictures and pointer files built in code for the picture and canvas tests.
#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/picture.h"

// A picture whose every byte differs from its neighbours: pixel (x, y) has blue 10 + 40x + y,
// green 100 + x + 30y and red 200 - 7x - 3y (all kept below 256 for up to 5 x 5 pixels).
QImage PatternImage(int width, int height);
QRgb PatternPixel(int x, int y);

// One pixel of a Format_BGR888 image, as blue, green, red.
struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};
Bgr PixelAt(const QImage& image, int x, int y);
Bgr Inverted(Bgr c);

// A 1-bit 8 x 4 pointer (.cur, one image). Per pixel the ROWS give the kind (top row first):
// 't' transparent (AND 1, colour black), 'i' inverting (AND 1, colour white),
// 'b' black (AND 0, colour black), 'w' white (AND 0, colour white).
extern const char* const kPointerRows[4];
ByteBlock PointerFile();
