#include "editor/colour_filters.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "editor/picture_layout.h"

namespace {

using LevelTable = std::array<std::uint8_t, 256>;

int LimitAmount(int amount) { return std::clamp(amount, -100, 100); }

// ClampLevel in a form the compiler turns into vector min/max: for integers, "0 or less gives 1"
// is the same as "at least 1".
inline std::uint8_t ClampSum(int value) { return std::uint8_t(std::max(std::min(value, 254), 1)); }

std::uint8_t* PixelData(PictureBytes& picture) { return picture.data() + kPictureHeaderSize; }

// c + s clamped, on every byte of the pixels of each row (not on the padding).
void AddToEveryChannel(std::uint8_t* pixels, const PictureLayout& layout, int amount) {
    const int rowBytes = 3 * layout.width;
    for (int r = 0; r < layout.height; ++r) {
        std::uint8_t* row = layout.row(pixels, r);
        for (int i = 0; i < rowBytes; ++i) row[i] = ClampSum(row[i] + amount);
    }
}

void MapEveryChannel(std::uint8_t* pixels, const PictureLayout& layout, const LevelTable& table) {
    const int rowBytes = 3 * layout.width;
    for (int r = 0; r < layout.height; ++r) {
        std::uint8_t* row = layout.row(pixels, r);
        for (int i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
    }
}

// The contrast step of one channel value c towards or away from the mean m, on reals truncated
// toward zero as the filter defines it; tabulated once per call for the 256 values of c.
int ContrastLevel(int c, int m, int s) {
    if (s > 0) return ClampLevel(c >= m ? c + s : c - s);
    const double share = double(std::abs(s));
    if (c >= m) {
        const int v = int(double(c) - double(c - m) * share / 100.0);
        return v < m ? m : v;
    }
    const int v = int(double(c) + double(m - c) * share / 100.0);
    return v > m ? m : v;
}

// Saturation lowered: each channel c moves towards the pixel's grey level l,
// trunc(c + (c - l) x s / 100). Tabulated for every pair (l, c) at the call's amount.
struct DesaturationTable {
    std::array<std::uint8_t, 256 * 256> level{};
    explicit DesaturationTable(int s) {
        for (int l = 0; l < 256; ++l) {
            for (int c = 0; c < 256; ++c) {
                level[std::size_t(l) * 256 + std::size_t(c)] =
                    std::uint8_t(int(double(c) + double(c - l) * double(s) / 100.0));
            }
        }
    }
};

// Saturation raised: the step d by which the largest channel rises and the smallest falls,
// from the smallest value in a dark pixel and from the largest in a light one.
struct SaturationSteps {
    std::array<int, 256> fromSmallest{};  // trunc(smallest x s / 100)
    std::array<int, 256> fromLargest{};   // trunc((255 - largest) x s / 100)
    explicit SaturationSteps(int s) {
        for (int v = 0; v < 256; ++v) {
            fromSmallest[std::size_t(v)] = int(double(v) * double(s) / 100.0);
            fromLargest[std::size_t(v)] = int(double(255 - v) * double(s) / 100.0);
        }
    }
};

void Desaturate(std::uint8_t* pixels, const PictureLayout& layout, int s) {
    const DesaturationTable table(s);
    for (int r = 0; r < layout.height; ++r) {
        std::uint8_t* p = layout.row(pixels, r);
        for (int x = 0; x < layout.width; ++x, p += 3) {
            const int blue = p[0], green = p[1], red = p[2];
            const int largest = std::max(red, std::max(green, blue));
            const int smallest = std::min(red, std::min(green, blue));
            const std::uint8_t* atGrey = table.level.data() + std::size_t((largest + smallest) / 2) * 256;
            p[0] = atGrey[blue];
            p[1] = atGrey[green];
            p[2] = atGrey[red];
        }
    }
}

// The ranking decides which channel takes the rise and which the fall: red counts as largest
// (smallest) only when strictly above (below) both others; otherwise the larger of green and
// blue is largest and the other smallest, blue winning a tie between them.
void Saturate(std::uint8_t* pixels, const PictureLayout& layout, int s) {
    const SaturationSteps steps(s);
    for (int r = 0; r < layout.height; ++r) {
        std::uint8_t* p = layout.row(pixels, r);
        for (int x = 0; x < layout.width; ++x, p += 3) {
            const int blue = p[0], green = p[1], red = p[2];
            const int largest = std::max(red, std::max(green, blue));
            const int smallest = std::min(red, std::min(green, blue));
            const int d = (255 - largest) - smallest >= 0 ? steps.fromSmallest[std::size_t(smallest)]
                                                          : steps.fromLargest[std::size_t(largest)];
            const bool redTop = red > green && red > blue;
            const bool redBottom = red < green && red < blue;
            const bool greenAboveBlue = green > blue;
            const int redStep = redTop ? d : (redBottom ? -d : 0);
            const int greenStep = (!redTop && greenAboveBlue) ? d : ((!redBottom && !greenAboveBlue) ? -d : 0);
            const int blueStep = (!redTop && !greenAboveBlue) ? d : ((!redBottom && greenAboveBlue) ? -d : 0);
            p[0] = std::uint8_t(blue + blueStep);
            p[1] = std::uint8_t(green + greenStep);
            p[2] = std::uint8_t(red + redStep);
        }
    }
}

}  // namespace

void ShiftColorChannelInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount, int channelStart) {
    if (channelStart < kBlueChannelStart || channelStart > kRedChannelStart) return;
    const int s = LimitAmount(amount);
    const int channel = channelStart - kBlueChannelStart;
    for (int r = 0; r < layout.height; ++r) {
        std::uint8_t* p = layout.row(pixels, r) + channel;
        for (int x = 0; x < layout.width; ++x) p[3 * x] = ClampSum(p[3 * x] + s);
    }
}

void AdjustBrightnessInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount) {
    const int s = LimitAmount(amount);
    if (s != 0) AddToEveryChannel(pixels, layout, s);
}

int ContrastMean(const std::uint8_t* pixels, const PictureLayout& layout) {
    std::uint64_t sumRed = 0, sumGreen = 0, sumBlue = 0;
    // 32-bit partial sums over runs of at most 2^20 pixels cannot overflow and add up faster.
    constexpr int kRun = 1 << 20;
    for (int r = 0; r < layout.height; ++r) {
        const std::uint8_t* p = layout.row(pixels, r);
        for (int start = 0; start < layout.width; start += kRun) {
            const int end = std::min(layout.width, start + kRun);
            std::uint32_t runRed = 0, runGreen = 0, runBlue = 0;
            for (int x = start; x < end; ++x, p += 3) {
                runBlue += p[0];
                runGreen += p[1];
                runRed += p[2];
            }
            sumRed += runRed;
            sumGreen += runGreen;
            sumBlue += runBlue;
        }
    }
    const double n = double(layout.width) * double(layout.height);
    return int((double(sumRed) / n + double(sumGreen) / n + double(sumBlue) / n) / 3.0);
}

int ContrastMean(ByteView picture) {
    const auto layout = ExactPictureLayout(picture);
    return layout ? ContrastMean(picture.data() + kPictureHeaderSize, *layout) : 0;
}

void AdjustContrastInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount) {
    const int s = LimitAmount(amount);
    if (s == 0 || layout.width <= 0 || layout.height <= 0) return;
    const int mean = ContrastMean(pixels, layout);
    LevelTable table;
    for (int c = 0; c < 256; ++c) table[std::size_t(c)] = std::uint8_t(ContrastLevel(c, mean, s));
    MapEveryChannel(pixels, layout, table);
}

void AdjustSaturationInPlace(std::uint8_t* pixels, const PictureLayout& layout, int amount) {
    const int s = LimitAmount(amount);
    if (s < 0) {
        Desaturate(pixels, layout, s);
    } else if (s > 0) {
        Saturate(pixels, layout, s);
    }
}

namespace {

// A copy of `source` filtered in place; a source that is not a plain picture comes back as it is.
template <typename Filter>
PictureBytes Filtered(ByteView source, Filter filter) {
    PictureBytes work(source.begin(), source.end());
    if (const auto layout = ExactPictureLayout(source)) filter(PixelData(work), *layout);
    return work;
}

}  // namespace

PictureBytes ShiftedColorChannel(ByteView source, int amount, int channelStart) {
    return Filtered(source, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        ShiftColorChannelInPlace(pixels, layout, amount, channelStart);
    });
}

PictureBytes BrightnessAdjusted(ByteView source, int amount) {
    return Filtered(source, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustBrightnessInPlace(pixels, layout, amount);
    });
}

PictureBytes ContrastAdjusted(ByteView source, int amount) {
    return Filtered(source, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustContrastInPlace(pixels, layout, amount);
    });
}

PictureBytes SaturationAdjusted(ByteView source, int amount) {
    return Filtered(source, [&](std::uint8_t* pixels, const PictureLayout& layout) {
        AdjustSaturationInPlace(pixels, layout, amount);
    });
}
