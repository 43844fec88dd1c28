/*
 * Checks the three turns for their headers, sizes, padding and pixel placement, and checks that
 * they undo one another. They must also match the step-by-step reference routines for every size
 * up to 9 × 9 and one larger picture. The variants that turn into, or within, a QImage's own rows
 * must give the same bytes. Each source pixel holds its own column and stored row, so every
 * destination pixel shows where it came from.
 */
#include "editor/rotations.h"

#include <gtest/gtest.h>

#include <QImage>

#include "reference_steps.h"
#include "support/picture_fixtures.h"

namespace {

// A distinct colour for every source pixel, so that each destination pixel names its origin.
Rgb Origin(int x, int storedRow) { return {x, storedRow, 200}; }

// This offset is 0-based, so offset 34 is the pixel data size field.
std::int32_t Int32At(const PictureBytes& p, int offset) { return ReadLE<std::int32_t>(p.data() + offset); }

struct Turn {
    const char* name;
    PictureBytes (*fast)(ByteView);
    PictureBytes (*reference)(const PictureBytes&);
};
// Pairs each turn with the reference routine it must match byte for byte.
const Turn kTurns[] = {
    {"clockwise", RotatedClockwise, ReferenceRotateClockwise},
    {"counter-clockwise", RotatedCounterClockwise, ReferenceRotateCounterClockwise},
    {"half", Rotated180, ReferenceRotate180},
};

TEST(Rotations, QuarterTurnOfFiveByThreeHasTheTurnedSizeAndLayout) {
    const PictureBytes source = PictureOf(5, 3, Origin, 0x77);
    // A 5 × 3 source has 15-byte rows padded to 16, and 16 × 3 = 48.
    ASSERT_EQ(Int32At(source, 34), 48);
    for (auto turn : {RotatedClockwise, RotatedCounterClockwise}) {
        const PictureBytes result = turn(source);
        // Turned to 3 × 5, each row of 9 bytes is padded to 12, so 12 × 5 + 54 = 114.
        EXPECT_EQ(result.size(), 114u);
        EXPECT_EQ(Int32At(result, 2), 114);   // bfSize
        EXPECT_EQ(Int32At(result, 18), 3);    // biWidth
        EXPECT_EQ(Int32At(result, 22), 5);    // biHeight
        EXPECT_EQ(ReadLE<std::uint16_t>(result.data() + 28), 24);
        EXPECT_EQ(Int32At(result, 30), 0);    // no compression
        EXPECT_EQ(Int32At(result, 34), 60);   // biSizeImage = 12 x 5
        // There are 3 padding bytes in each of 5 rows, all zero even though the source padding was
        // 0x77.
        EXPECT_EQ(PaddingBytes(result), std::vector<std::uint8_t>(15, 0));  // 3 per row, zero
    }
}

TEST(Rotations, PixelsLandWhereTheTurnPutsThem) {
    const int w = 5, h = 3;
    const PictureBytes source = PictureOf(w, h, Origin, 0x77);
    const PictureBytes cw = RotatedClockwise(source);
    const PictureBytes ccw = RotatedCounterClockwise(source);
    const PictureBytes half = Rotated180(source);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            // After a clockwise turn, stored row i holds source column w - 1 - i, with j running
            // over the source rows. For example, i = 0 and j = 0 gives Origin(4, 0).
            EXPECT_EQ(PixelAt(cw, j, i), Origin(w - 1 - i, j));
            EXPECT_EQ(PixelAt(ccw, j, i), Origin(i, h - 1 - j));
        }
    }
    for (int k = 0; k < h; ++k) {
        for (int i = 0; i < w; ++i) EXPECT_EQ(PixelAt(half, i, k), Origin(w - 1 - i, h - 1 - k));
    }
    // On screen (top row = last stored row): the source's top-left ends at the top-right after a
    // clockwise turn and at the bottom-left after a counter-clockwise one.
    const Rgb topLeft = Origin(0, h - 1);
    EXPECT_EQ(PixelAt(cw, h - 1, w - 1), topLeft);
    EXPECT_EQ(PixelAt(ccw, 0, 0), topLeft);
}

TEST(Rotations, ColumnResultsAndRowsWithoutPadding) {
    struct Case {
        int width, height;
        std::size_t pixelDataSize;
        std::size_t paddingPerRow;
    };
    // For 3 × 2, the turned rows hold 6 pixel bytes padded to 8, and 8 × 3 rows = 24.
    const Case cases[] = {
        {4, 1, 16, 1},   // a column 1 wide and 4 high: 3 pixel bytes and 1 padding byte per row
        {3, 4, 36, 0},   // 3H = 12
        {2, 8, 48, 0},   // 3H = 24
        {5, 12, 180, 0}, // 3H = 36
        {3, 2, 24, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        for (auto turn : {RotatedClockwise, RotatedCounterClockwise}) {
            const PictureBytes result = turn(PictureOf(c.width, c.height, Origin, 0xEE));
            EXPECT_EQ(result.size(), kPictureHeaderSize + c.pixelDataSize);
            EXPECT_EQ(Int32At(result, 34), std::int32_t(c.pixelDataSize));
            EXPECT_EQ(Int32At(result, 2), std::int32_t(result.size()));
            // Padding per row times the turned height w, all zero whatever the source padding
            // (0xEE).
            EXPECT_EQ(PaddingBytes(result), std::vector<std::uint8_t>(c.paddingPerRow * std::size_t(c.width), 0));
        }
    }
}

TEST(Rotations, TurnsIntoTopDownRowsMatchThePureTurns) {
    // The editor turns into its canvas's own pixels: rows kept top-down, walked bottom-up.
    for (const QSize size : {QSize(5, 3), QSize(4, 4), QSize(7, 6), QSize(1, 5)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const PictureBytes source = RandomPicture(size.width(), size.height(), 31);
        struct QuarterTurn {
            bool (*into)(ByteView, std::uint8_t*, const PictureLayout&);
            PictureBytes (*pure)(ByteView);
        };
        for (const QuarterTurn turn : {QuarterTurn{RotateClockwiseInto, RotatedClockwise},
                                       QuarterTurn{RotateCounterClockwiseInto, RotatedCounterClockwise}}) {
            // The target image has the swapped size, which is the only size the turn writes into.
            QImage turned(size.height(), size.width(), QImage::Format_BGR888);
            std::uint8_t* pixels = nullptr;
            ASSERT_TRUE(turn.into(source, pixels, StoredRowsOf(turned, pixels)));
            EXPECT_EQ(ImageToPictureBytes(turned), turn.pure(source));
            // Rows of any other size are left alone.
            QImage wrong(size.width() + 1, size.height(), QImage::Format_BGR888);
            wrong.fill(Qt::black);
            const QImage before = wrong;
            EXPECT_FALSE(turn.into(source, pixels, StoredRowsOf(wrong, pixels)));
            EXPECT_EQ(wrong, before);
        }
        // The half turn runs in place on the picture's own image and must match the pure half
        // turn.
        QImage half = PictureBytesToImage(source);
        std::uint8_t* pixels = nullptr;
        Rotate180InPlace(pixels, StoredRowsOf(half, pixels));
        EXPECT_EQ(ImageToPictureBytes(half), Rotated180(source));
    }
}

TEST(Rotations, TurnsUndoEachOther) {
    // The quarter turns write a fresh header and zero padding, so only a source with both comes
    // back identical.
    const PictureBytes source = PictureOf(7, 5, Origin);  // zero padding, standard header
    EXPECT_EQ(RotatedCounterClockwise(RotatedClockwise(source)), source);
    EXPECT_EQ(RotatedClockwise(RotatedCounterClockwise(source)), source);
    PictureBytes turned = source;
    for (int n = 0; n < 4; ++n) turned = RotatedClockwise(turned);
    EXPECT_EQ(turned, source);
    EXPECT_EQ(Rotated180(Rotated180(source)), source);
    // Two clockwise quarter turns give the same bytes as one half turn.
    EXPECT_EQ(Rotated180(source), RotatedClockwise(RotatedClockwise(source)));
}

TEST(Rotations, HalfTurnKeepsTheSourceHeaderAndZeroesPadding) {
    PictureBytes source = PictureOf(5, 3, Origin, 0x99);
    WriteLE<std::int32_t>(source.data() + 38, 2835);  // a resolution the turn must carry over
    WriteLE<std::int32_t>(source.data() + 42, 2835);
    const PictureBytes result = Rotated180(source);
    ASSERT_EQ(result.size(), source.size());
    EXPECT_TRUE(std::equal(result.begin(), result.begin() + kPictureHeaderSize, source.begin()));
    // 1 padding byte per row × 3 rows, zeroed even though the source had 0x99.
    EXPECT_EQ(PaddingBytes(result), std::vector<std::uint8_t>(3, 0));
}

TEST(Rotations, SameBytesAsTheStepByStepDefinition) {
    for (int w = 1; w <= 9; ++w) {
        for (int h = 1; h <= 9; ++h) {
            // The seed differs for each size, and the padding byte 0x3C makes any copied padding
            // visible.
            const PictureBytes source = RandomPicture(w, h, std::uint32_t(w * 16 + h), 0x3C);
            for (const Turn& turn : kTurns) {
                ASSERT_EQ(turn.fast(source), turn.reference(source)) << turn.name << " " << w << "x" << h;
            }
        }
    }
    // Wider than one copy tile both ways.
    const PictureBytes large = RandomPicture(67, 45, 5, 0x3C);
    for (const Turn& turn : kTurns) EXPECT_EQ(turn.fast(large), turn.reference(large)) << turn.name;
}

TEST(Rotations, BytesThatAreNoPictureComeBackUnchanged) {
    // Four bytes are too short for a picture header, and every turn must return them unchanged.
    const PictureBytes notAPicture = {'B', 'M', 0, 0};
    for (const Turn& turn : kTurns) EXPECT_EQ(turn.fast(notAPicture), notAPicture) << turn.name;
}

}  // namespace
