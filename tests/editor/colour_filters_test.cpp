/*
 * Checks the six colour filters from colour_filters against hand-worked pixels and against the
 * step-by-step references from reference_steps. Apply sends a Filter value to the pure filter
 * under test, Reference sends it to its reference, and NameOf labels failures. Tests compare
 * single-colour pictures with worked results, the in-place variants with the pure ones, and the
 * pure ones with the references at every amount from -100 to 100. Further tests pin the edges:
 * header and row padding bytes are kept, the contrast mean holds on large pictures, amounts beyond
 * ±100 act as the ends, and bytes that are no picture come back unchanged.
 */
#include "editor/colour_filters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

#include "reference_steps.h"
#include "support/picture_fixtures.h"

namespace {

// One value per filter under test, so that tests can loop over kAllFilters.
enum class Filter { Red, Green, Blue, Brightness, Contrast, Saturation };

// Routes to the filter under test; the three channel shifts differ only in the channel-start
// constant. The final return is reached only for a value outside the enum.
PictureBytes Apply(Filter filter, ByteView source, int amount) {
    switch (filter) {
    case Filter::Red: return ShiftedColorChannel(source, amount, kRedChannelStart);
    case Filter::Green: return ShiftedColorChannel(source, amount, kGreenChannelStart);
    case Filter::Blue: return ShiftedColorChannel(source, amount, kBlueChannelStart);
    case Filter::Brightness: return BrightnessAdjusted(source, amount);
    case Filter::Contrast: return ContrastAdjusted(source, amount);
    case Filter::Saturation: return SaturationAdjusted(source, amount);
    }
    return {};
}

// Same routing to the step-by-step references; the channel references are given plain numbers
// where the filters take the named channel-start constants.
PictureBytes Reference(Filter filter, const PictureBytes& source, int amount) {
    switch (filter) {
    case Filter::Red: return ReferenceShiftColorChannel(source, amount, 57);
    case Filter::Green: return ReferenceShiftColorChannel(source, amount, 56);
    case Filter::Blue: return ReferenceShiftColorChannel(source, amount, 55);
    case Filter::Brightness: return ReferenceBrightness(source, amount);
    case Filter::Contrast: return ReferenceContrast(source, amount);
    case Filter::Saturation: return ReferenceSaturation(source, amount);
    }
    return {};
}

const char* NameOf(Filter filter) {
    switch (filter) {
    case Filter::Red: return "red";
    case Filter::Green: return "green";
    case Filter::Blue: return "blue";
    case Filter::Brightness: return "brightness";
    case Filter::Contrast: return "contrast";
    case Filter::Saturation: return "saturation";
    }
    return "?";
}

constexpr Filter kAllFilters[] = {Filter::Red,        Filter::Green,    Filter::Blue,
                                  Filter::Brightness, Filter::Contrast, Filter::Saturation};

// One colour over a whole picture: contrast's mean is then that colour's own grey level.
struct PixelCase {
    Filter filter;
    int amount;
    Rgb before;
    Rgb after;
};

// Where a filter clamps, results stay in 1..254: brightness +1 turns 255 into 254 and -1 turns 0
// into 1. Brightness at amount 0 leaves 0 and 255 untouched, yet a channel shift at 0 still clamps
// its own channel.
TEST(ColourFilters, PixelExamples) {
    // Positive contrast moves each channel by the amount away from the mean (60 becomes 70, 30
    // becomes 20), and negative contrast shrinks each channel's distance to the mean by that
    // percent (-50 turns 90 into 75). Saturation's grey level is (largest + smallest) / 2: -100 on
    // (200, 100, 50) gives 125. Positive saturation moves the largest channel up and the smallest
    // down by amount percent of the smaller of the smallest channel and 255 minus the largest:
    // (100, 60, 20) at 50 moves by 20 × 0.5 = 10.
    const PixelCase cases[] = {
        // Brightness at the clamp.
        {Filter::Brightness, 1, {253, 254, 255}, {254, 254, 254}},
        {Filter::Brightness, -1, {1, 0, 2}, {1, 1, 1}},
        {Filter::Brightness, 100, {200, 154, 153}, {254, 254, 253}},
        {Filter::Brightness, -100, {50, 101, 100}, {1, 1, 1}},
        {Filter::Brightness, 0, {0, 255, 7}, {0, 255, 7}},
        // One channel; amount 0 still clamps that channel alone.
        {Filter::Red, 0, {0, 0, 255}, {1, 0, 255}},
        {Filter::Red, 0, {255, 255, 0}, {254, 255, 0}},
        {Filter::Green, 0, {0, 255, 255}, {0, 254, 255}},
        {Filter::Blue, 0, {255, 0, 0}, {255, 0, 1}},
        {Filter::Red, 10, {100, 0, 255}, {110, 0, 255}},
        {Filter::Green, -20, {0, 15, 255}, {0, 1, 255}},
        {Filter::Blue, 30, {7, 8, 240}, {7, 8, 254}},
        // Contrast around the mean 60 of (90, 60, 30); the channel at the mean goes up.
        {Filter::Contrast, 10, {90, 60, 30}, {100, 70, 20}},
        {Filter::Contrast, -50, {90, 60, 30}, {75, 60, 45}},
        {Filter::Contrast, -100, {90, 60, 30}, {60, 60, 60}},
        {Filter::Contrast, 0, {90, 60, 30}, {90, 60, 30}},
        {Filter::Contrast, 100, {90, 60, 30}, {190, 160, 1}},
        // Saturation.
        {Filter::Saturation, -100, {200, 100, 50}, {125, 125, 125}},
        {Filter::Saturation, 50, {100, 60, 20}, {110, 60, 10}},
        {Filter::Saturation, 100, {200, 150, 100}, {255, 150, 45}},
        {Filter::Saturation, 0, {200, 150, 100}, {200, 150, 100}},
        // Ties: red is largest or smallest only when strictly so; blue wins a tie with green.
        {Filter::Saturation, 100, {100, 100, 100}, {100, 0, 200}},  // B largest, G smallest
        {Filter::Saturation, 100, {100, 100, 50}, {100, 150, 0}},   // R = G > B: G largest
        {Filter::Saturation, 100, {100, 50, 100}, {100, 0, 150}},   // R = B > G: B largest
        {Filter::Saturation, 100, {50, 100, 100}, {0, 100, 150}},   // G = B > R: B largest
        {Filter::Saturation, 100, {100, 50, 50}, {150, 0, 50}},     // R > G = B: G smallest
        {Filter::Saturation, 100, {50, 50, 100}, {50, 0, 150}},     // R = G < B: G smallest
        {Filter::Saturation, 100, {50, 100, 50}, {50, 150, 0}},     // R = B < G: B smallest
        {Filter::Saturation, 40, {200, 200, 200}, {200, 178, 222}}, // light grey: d from 255 - 200
        {Filter::Saturation, -30, {255, 0, 100}, {216, 38, 108}},  // grey level 127
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.filter)) + " " + std::to_string(c.amount));
        // A 3x2 picture, so each case also checks that every pixel in both rows gets the same
        // result.
        const PictureBytes source = UniformPicture(3, 2, c.before);
        const PictureBytes result = Apply(c.filter, source, c.amount);
        ASSERT_EQ(result.size(), source.size());
        for (int r = 0; r < 2; ++r) {
            for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(result, x, r), c.after);
        }
    }
}

TEST(ColourFilters, InPlaceOnTopDownRowsMatchThePureFilters) {
    // The editor filters its canvas's own pixels: rows kept top-down, walked bottom-up.
    const PictureBytes source = RandomPicture(13, 5, 21);  // odd width: the rows carry padding
    for (const Filter filter : kAllFilters) {
        for (const int amount : {-100, -37, 0, 45, 100}) {
            SCOPED_TRACE(std::string(NameOf(filter)) + " " + std::to_string(amount));
            // A fresh image for each filter and amount, since the in-place filters overwrite it.
            QImage image = PictureBytesToImage(source);
            std::uint8_t* pixels = nullptr;
            // StoredRowsOf fills pixels with the image's own pixel pointer and returns the row
            // layout, so the in-place filters write straight into the QImage.
            const PictureLayout layout = StoredRowsOf(image, pixels);
            switch (filter) {
            case Filter::Red: ShiftColorChannelInPlace(pixels, layout, amount, kRedChannelStart); break;
            case Filter::Green: ShiftColorChannelInPlace(pixels, layout, amount, kGreenChannelStart); break;
            case Filter::Blue: ShiftColorChannelInPlace(pixels, layout, amount, kBlueChannelStart); break;
            case Filter::Brightness: AdjustBrightnessInPlace(pixels, layout, amount); break;
            case Filter::Contrast: AdjustContrastInPlace(pixels, layout, amount); break;
            case Filter::Saturation: AdjustSaturationInPlace(pixels, layout, amount); break;
            }
            // Converting the filtered image back must give the bytes the pure filter makes from
            // the untouched source.
            EXPECT_EQ(ImageToPictureBytes(image), Apply(filter, source, amount));
        }
    }
}

TEST(ColourFilters, ChannelShiftTouchesOnlyItsChannel) {
    const PictureBytes source = RandomPicture(9, 7, 3, 0xA5);
    const PictureBytes result = ShiftedColorChannel(source, 10, kRedChannelStart);
    for (int r = 0; r < 7; ++r) {
        for (int x = 0; x < 9; ++x) {
            const Rgb before = PixelAt(source, x, r);
            const Rgb after = PixelAt(result, x, r);
            // Red is the shifted channel and must equal the clamped sum; the other two channels
            // must be unchanged.
            EXPECT_EQ(after.red, ClampLevel(before.red + 10));
            EXPECT_EQ(after.green, before.green);
            EXPECT_EQ(after.blue, before.blue);
        }
    }
}

TEST(ColourFilters, ContrastMeanOfBlackAndWhiteAndRepeatedRuns) {
    // One black pixel first in storage order, three white ones: M = trunc(191.25) = 191.
    const PictureBytes source = PictureOf(2, 2, [](int x, int r) {
        return x == 0 && r == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
    EXPECT_EQ(ContrastMean(source), 191);
    struct Case {
        int amount;
        int black;
        int white;
    };
    // With mean 191, amount 10 pushes black to -10 and white to 265, which are clamped to 1 and
    // 254. At -50 the distances halve: 191 - 95.5 truncates to 95, and 191 + 32 = 223. At -100
    // both collapse to the mean.
    for (const Case& c : {Case{10, 1, 254}, Case{-50, 95, 223}, Case{-100, 191, 191}}) {
        SCOPED_TRACE(c.amount);
        const PictureBytes first = ContrastAdjusted(source, c.amount);
        const PictureBytes second = ContrastAdjusted(source, c.amount);
        // Two runs on the same input must agree, so nothing carries over between calls.
        EXPECT_EQ(first, second);
        EXPECT_EQ(PixelAt(first, 0, 0), (Rgb{c.black, c.black, c.black}));
        EXPECT_EQ(PixelAt(first, 1, 1), (Rgb{c.white, c.white, c.white}));
    }
}

TEST(ColourFilters, ContrastMeanDoesNotOverflowOnLargePictures) {
    // 255 x 17.2 million exceeds 32 bits.
    const int width = 4200, height = 4100;
    PictureBytes white = MakePictureBytes(width, height);
    // Each row is 4200 × 3 = 12600 bytes, a multiple of 4, so the rows have no padding. Filling
    // from the header to the end therefore sets every channel to 255, and stepping by 3 lands on
    // each pixel's blue, green and red in turn.
    std::fill(white.begin() + kPictureHeaderSize, white.end(), 255);
    EXPECT_EQ(ContrastMean(white), 255);
    // Blue 255, green 0, red 90: the mean is (90 + 0 + 255) / 3 = 115.
    for (std::size_t i = kPictureHeaderSize; i + 2 < white.size(); i += 3) {
        white[i + 1] = 0;
        white[i + 2] = 90;
    }
    EXPECT_EQ(ContrastMean(white), 115);
}

TEST(ColourFilters, FivePixelWideRowsKeepHeaderAndPadding) {
    // Stride 16: one padding byte per row, set to a marker the filters must leave alone.
    const PictureBytes source = UniformPicture(5, 4, {90, 60, 30}, 0x5C);
    // 5 × 3 = 15 bytes per row, rounded up to the next multiple of 4.
    ASSERT_EQ(PictureStride(5), 16);
    for (Filter filter : kAllFilters) {
        for (int amount : {-100, -37, 0, 25, 100}) {
            SCOPED_TRACE(std::string(NameOf(filter)) + " " + std::to_string(amount));
            const PictureBytes result = Apply(filter, source, amount);
            ASSERT_EQ(result.size(), source.size());
            EXPECT_TRUE(std::equal(result.begin(), result.begin() + kPictureHeaderSize, source.begin()));
            EXPECT_EQ(PaddingBytes(result), PaddingBytes(source));
            // Every pixel of every row gets the same colour: no drift from row to row.
            const Rgb first = PixelAt(result, 0, 0);
            for (int r = 0; r < 4; ++r) {
                for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(result, x, r), first);
            }
            // A uniform result must also be the reference's colour, not just any uniform colour.
            EXPECT_EQ(first, PixelAt(Reference(filter, source, amount), 0, 0));
        }
    }
}

TEST(ColourFilters, SameBytesAsTheStepByStepDefinitionAtEveryAmount) {
    struct Size {
        int width;
        int height;
    };
    // Widths 7, 64 and 1 give 21, 192 and 3 row bytes, so 3, 0 and 1 padding bytes; each size gets
    // its own seed.
    for (const Size size : {Size{7, 5}, Size{64, 33}, Size{1, 3}}) {
        const PictureBytes source =
            RandomPicture(size.width, size.height, std::uint32_t(size.width * 31 + size.height), 0xA5);
        for (Filter filter : kAllFilters) {
            // All 201 amounts for each filter and size; ASSERT stops at the first mismatch, so one
            // fault is reported once.
            for (int amount = -100; amount <= 100; ++amount) {
                const PictureBytes fast = Apply(filter, source, amount);
                const PictureBytes reference = Reference(filter, source, amount);
                ASSERT_EQ(fast, reference) << NameOf(filter) << " " << amount << " on " << size.width << "x"
                                           << size.height;
            }
        }
    }
}

TEST(ColourFilters, SaturationMatchesTheDefinitionForEveryGreyLevelPair) {
    // Every (largest, smallest) pair once, with the middle channel in between; covers both
    // branches of the rise and every grey level of the fall.
    std::vector<Rgb> pixels;
    // There are 256 × 257 / 2 pairs with two pixels each, 65792 pixels, which fill exactly 257
    // rows of 256.
    for (int largest = 0; largest < 256; ++largest) {
        for (int smallest = 0; smallest <= largest; ++smallest) {
            // The first pixel puts the largest value in red and the smallest in blue, with green
            // between them; the second has green and blue tied as largest over red.
            pixels.push_back({largest, (largest + smallest) / 2, smallest});
            pixels.push_back({smallest, largest, largest});
        }
    }
    const int width = 256;
    const int height = int((pixels.size() + width - 1) / width);
    const PictureBytes source = PictureOf(width, height, [&](int x, int r) {
        const std::size_t i = std::size_t(r) * width + std::size_t(x);
        // Black fills any cell past the last pixel; with 65792 pixels no such cell occurs.
        return i < pixels.size() ? pixels[i] : Rgb{};
    });
    // A spread of amounts on both sides of 0; amount 0 itself is left out.
    for (int amount : {-100, -99, -67, -33, -1, 1, 3, 33, 50, 67, 99, 100}) {
        ASSERT_EQ(SaturationAdjusted(source, amount), ReferenceSaturation(source, amount)) << amount;
    }
}

TEST(ColourFilters, AmountsOutsideTheSliderRangeAreTakenAtItsEnds) {
    const PictureBytes source = RandomPicture(6, 4, 11, 0xA5);
    for (Filter filter : kAllFilters) {
        // Amounts beyond the slider's ±100 must act exactly like ±100.
        EXPECT_EQ(Apply(filter, source, 250), Apply(filter, source, 100)) << NameOf(filter);
        EXPECT_EQ(Apply(filter, source, -250), Apply(filter, source, -100)) << NameOf(filter);
    }
}

TEST(ColourFilters, BytesThatAreNoPictureComeBackUnchanged) {
    // Five bytes are too few to hold the picture, the truncated picture lacks its last 5 bytes,
    // and the empty block has nothing at all; each must come back byte for byte, whatever the
    // filter.
    const PictureBytes notAPicture = {'B', 'M', 1, 2, 3};
    PictureBytes truncated = UniformPicture(4, 4, {1, 2, 3});
    truncated.resize(truncated.size() - 5);
    for (const PictureBytes& bytes : {notAPicture, truncated, PictureBytes{}}) {
        for (Filter filter : kAllFilters) EXPECT_EQ(Apply(filter, bytes, 40), bytes) << NameOf(filter);
    }
}

}  // namespace
