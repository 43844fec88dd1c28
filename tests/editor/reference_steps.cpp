/*
 * Each reference routine copies the source bytes and walks them through 1-based positions held as
 * doubles. Pixel p of stored row r has its blue byte at 55 + (r - 1) × stride + 3 × (p - 1), with
 * green one byte after it and red two after. The colour filters rewrite these three bytes in place
 * and leave the header and padding as they were. The quarter turns build a fresh header of the
 * swapped size and write the turned pixels in order, stepping over each new row's zero padding.
 * The half turn keeps the source header.
 */
#include "reference_steps.h"

#include <cmath>

namespace {

// 1-based byte access, as the positions are given.
struct Bytes {
    PictureBytes& b;
    // The position is truncated to an integer before 1 is taken off, so position 55 reaches the
    // byte at index 54, just past the 54-byte header.
    std::uint8_t& operator[](double position) { return b.at(std::size_t(position) - 1); }
};

double Trunc(double v) { return std::trunc(v); }

// A result at or above 254 becomes 254, and one at or below 0 becomes 1, so every stored channel
// lies in 1..254. For example, 250 + 10 stores 254 and 5 - 20 stores 1.
double Clamp(double v) {
    if (v >= 254) v = 254;
    if (v <= 0) v = 1;
    return v;
}

struct Geometry {
    double w, h, stride;
};

Geometry GeometryOf(const PictureBytes& p) {
    const double w = PictureBytesWidth(p), h = PictureBytesHeight(p);
    // The stride rounds each 3w-byte row up to a multiple of 4. For w = 5, trunc(18 / 4) × 4 = 16.
    return {w, h, Trunc((3 * w + 3) / 4) * 4};
}

template <typename PerPixel>
void EveryPixel(const Geometry& g, PerPixel perPixel) {
    for (double r = 1; r <= g.h; ++r) {
        // Visits stored rows from the first (bottom) one, and pixels left to right within each
        // row. Each call receives the pixel's 1-based blue position.
        for (double p = 1; p <= g.w; ++p) perPixel(55 + (r - 1) * g.stride + 3 * (p - 1));
    }
}

std::int32_t Int32At(const PictureBytes& p, int position) {
    // The position is 1-based, so 35 reads the four bytes at index 34, which hold the pixel data
    // size.
    return ReadLE<std::int32_t>(p.data() + position - 1);
}

}  // namespace

// channelStart is the 1-based position of the changed channel in the first pixel (55 blue, 56
// green, 57 red). Every pixel's byte at that same offset gets s added and clamped. There is no
// early return for zero, so s = 0 still turns 0 into 1 and 255 into 254.
PictureBytes ReferenceShiftColorChannel(const PictureBytes& source, int s, int channelStart) {
    PictureBytes work = source;
    Bytes at{work};
    const Geometry g = GeometryOf(source);
    EveryPixel(g, [&](double blue) {
        const double index = blue + (channelStart - 55);
        at[index] = std::uint8_t(Clamp(at[index] + double(s)));
    });
    return work;
}

PictureBytes ReferenceBrightness(const PictureBytes& source, int s) {
    PictureBytes work = source;
    // Unlike a channel shift, a zero brightness change returns the copy without clamping 0 or 255.
    if (s == 0) return work;
    Bytes at{work};
    EveryPixel(GeometryOf(source), [&](double blue) {
        for (double index : {blue + 2, blue + 1, blue}) at[index] = std::uint8_t(Clamp(at[index] + double(s)));
    });
    return work;
}

PictureBytes ReferenceContrast(const PictureBytes& source, int s) {
    PictureBytes work = source;
    Bytes at{work};
    const Geometry g = GeometryOf(source);
    const double n = g.w * g.h;
    std::int64_t sr = 0, sg = 0, sb = 0;
    EveryPixel(g, [&](double blue) {
        sr += at[blue + 2];
        sg += at[blue + 1];
        sb += at[blue];
    });
    // m is the truncated mean of the three per-channel means over all pixels. A single pixel (10,
    // 20, 30) gives m = 20.
    const double m = Trunc((double(sr) / n + double(sg) / n + double(sb) / n) / 3);
    if (s == 0) return work;
    EveryPixel(g, [&](double blue) {
        for (double index : {blue + 2, blue + 1, blue}) {
            double c = at[index];
            // With s > 0, channels at or above m rise by s and those below fall by s, then are
            // clamped. For m = 100 and s = 10, 120 becomes 130 and 90 becomes 80.
            if (s > 0) {
                c = c >= m ? c + s : c - s;
                c = Clamp(c);
            } else if (c >= m) {
                c = Trunc(c - (c - m) * std::fabs(double(s)) / 100);
                if (c < m) c = m;
            } else {
                c = Trunc(c + (m - c) * std::fabs(double(s)) / 100);
                if (c > m) c = m;
            }
            at[index] = std::uint8_t(c);
        }
    });
    return work;
}

PictureBytes ReferenceSaturation(const PictureBytes& source, int s) {
    PictureBytes work = source;
    if (s == 0) return work;
    Bytes at{work};
    EveryPixel(GeometryOf(source), [&](double blue) {
        double rgb[3] = {double(at[blue + 2]), double(at[blue + 1]), double(at[blue])};
        const double r = rgb[0], g = rgb[1], b = rgb[2];
        double sorted[4];  // slots 1..3
        int slot[3];       // red, green, blue
        // Ranks the channels so that slot 1 holds the largest value and slot 3 the smallest. Each
        // branch gives the three channels different slots, so ties still fill all three. For equal
        // r, g and b, red takes slot 2, blue slot 1 and green slot 3.
        if (r > g && r > b) {
            slot[0] = 1;
            if (g > b) { slot[1] = 2; slot[2] = 3; } else { slot[2] = 2; slot[1] = 3; }
        } else if (r < g && r < b) {
            slot[0] = 3;
            if (g > b) { slot[1] = 1; slot[2] = 2; } else { slot[2] = 1; slot[1] = 2; }
        } else {
            slot[0] = 2;
            if (g > b) { slot[1] = 1; slot[2] = 3; } else { slot[2] = 1; slot[1] = 3; }
        }
        for (int c = 0; c < 3; ++c) sorted[slot[c]] = rgb[c];
        // level is the truncated midpoint of the largest and smallest channel.
        const double level = Trunc((sorted[1] + sorted[3]) / 2);
        if (s < 0) {
            // Each channel moves away from level by s percent, that is, toward it when s is
            // negative. For (200, 100, 50), level 125 and s = -40, the result is (170, 110, 80).
            for (double& c : rgb) c = Trunc(c + (c - level) * s / 100);
        } else {
            double d;
            // d is s percent of the smaller of the minimum and 255 minus the maximum. It is added
            // to the largest channel and taken from the smallest, and the middle channel stays.
            // For (200, 100, 50) and s = 50, 5 ≥ 0, so d = 25 and the result is (225, 100, 25).
            if ((255 - sorted[1]) - sorted[3] >= 0) {
                d = Trunc(sorted[3] * s / 100);
            } else {
                d = Trunc((255 - sorted[1]) * s / 100);
            }
            sorted[1] += d;
            sorted[3] -= d;
            for (int c = 0; c < 3; ++c) rgb[c] = sorted[slot[c]];
        }
        at[blue + 2] = std::uint8_t(rgb[0]);
        at[blue + 1] = std::uint8_t(rgb[1]);
        at[blue] = std::uint8_t(rgb[2]);
    });
    return work;
}

namespace {

// Header of a quarter turn: the standard header of the turned size with bfSize and biSizeImage
// from the turned rows; then zero pixel bytes.
PictureBytes QuarterTurnTarget(double w, double h, double& rowPadding) {
    // rowPadding brings a turned row of 3h bytes up to a multiple of 4. For h = 3, 9 mod 4 = 1, so
    // the padding is 3, each row is 12 bytes and w = 5 rows give 60.
    const double rest = std::fmod(3 * h, 4);
    rowPadding = std::fabs(rest) <= 1e-7 ? 0 : 4 - rest;
    const double pixelDataSize = (3 * h + rowPadding) * w;
    PictureBytes target(54, 0);
    WritePictureHeader(target.data(), int(h), int(w));
    target.resize(54 + std::size_t(pixelDataSize), 0);
    WriteLE<std::int32_t>(target.data() + 2, std::int32_t(target.size()));
    WriteLE<std::int32_t>(target.data() + 34, std::int32_t(pixelDataSize));
    return target;
}

}  // namespace

PictureBytes ReferenceRotateClockwise(const PictureBytes& source) {
    PictureBytes src = source;
    Bytes in{src};
    const double w = PictureBytesWidth(source), h = PictureBytesHeight(source);
    // The source stride comes from the header's pixel data size divided by the height, not from
    // the width, so it follows the row size that the header states.
    const double sourceStride = Trunc(Int32At(source, 35) / h);
    const double sourcePadding = sourceStride - 3 * w;
    double rowPadding;
    PictureBytes target = QuarterTurnTarget(w, h, rowPadding);
    Bytes out{target};
    // Writes start at the target's first pixel and advance 3 bytes per pixel, skipping rowPadding
    // after each target row of h pixels. rowEnd is the red byte of source row j's last pixel, and
    // columnOffset steps one pixel left for each target row. Target row i - 1 therefore takes
    // source column w - i, reading source rows bottom to top.
    double red = 57, green = 56, blue = 55, columnOffset = 0;
    for (double i = 1; i <= w; ++i) {
        for (double j = 1; j <= h; ++j) {
            const double rowEnd = j * sourceStride - sourcePadding + 54;
            out[red] = in[rowEnd - columnOffset];
            out[green] = in[rowEnd - columnOffset - 1];
            out[blue] = in[rowEnd - columnOffset - 2];
            red += 3; green += 3; blue += 3;
        }
        columnOffset += 3;
        red += rowPadding; green += rowPadding; blue += rowPadding;
    }
    return target;
}

PictureBytes ReferenceRotateCounterClockwise(const PictureBytes& source) {
    PictureBytes src = source;
    Bytes in{src};
    const double w = PictureBytesWidth(source), h = PictureBytesHeight(source);
    const double sourceStride = Trunc(Int32At(source, 35) / h);
    double rowPadding;
    PictureBytes target = QuarterTurnTarget(w, h, rowPadding);
    Bytes out{target};
    double red = 57, green = 56, blue = 55, columnOffset = 0;
    for (double i = 1; i <= w; ++i) {
        for (double n = h; n >= 1; --n) {
            // rowStart is the blue byte of source row n's first pixel. Target row i - 1 takes
            // source column i - 1, reading source rows from the top one (n = h) down to the
            // bottom.
            const double rowStart = n * sourceStride - sourceStride + 55;
            out[blue] = in[rowStart + columnOffset];
            out[green] = in[rowStart + columnOffset + 1];
            out[red] = in[rowStart + columnOffset + 2];
            red += 3; green += 3; blue += 3;
        }
        columnOffset += 3;
        red += rowPadding; green += rowPadding; blue += rowPadding;
    }
    return target;
}

PictureBytes ReferenceRotate180(const PictureBytes& source) {
    PictureBytes src = source;
    Bytes in{src};
    const double w = PictureBytesWidth(source), h = PictureBytesHeight(source);
    const double pixelDataSize = Int32At(source, 35);
    const double sourceStride = Trunc(pixelDataSize / h);
    const double rowPadding = sourceStride - 3 * w;
    // The target keeps all 54 header bytes of the source, and its pixel area is zero-filled so
    // that padding stays zero.
    PictureBytes target(source.begin(), source.begin() + 54);
    target.resize(54 + std::size_t(pixelDataSize), 0);
    Bytes out{target};
    double red = 57, green = 56, blue = 55;
    // Reads source rows top to bottom and, within each row, pixels right to left from the last red
    // byte. The padding is the same as the source's, since the width does not change.
    for (double n = h; n >= 1; --n) {
        const double rowEnd = n * sourceStride - rowPadding + 54;
        double columnOffset = 0;
        for (double i = 1; i <= w; ++i) {
            out[red] = in[rowEnd - columnOffset];
            out[green] = in[rowEnd - columnOffset - 1];
            out[blue] = in[rowEnd - columnOffset - 2];
            red += 3; green += 3; blue += 3;
            columnOffset += 3;
        }
        red += rowPadding; green += rowPadding; blue += rowPadding;
    }
    return target;
}
