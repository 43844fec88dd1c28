// PictureBytes layout, conversions and LoadPicture, including .cur pointers and damaged input.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/picture.h"
#include "support/picture_fixtures.h"

namespace {

// Little-endian reads at byte offsets into the picture bytes.
std::uint32_t U32(const PictureBytes& b, std::size_t at) { return ReadLE<std::uint32_t>(b.data() + at); }
std::int32_t I32(const PictureBytes& b, std::size_t at) { return ReadLE<std::int32_t>(b.data() + at); }
std::uint16_t U16(const PictureBytes& b, std::size_t at) { return ReadLE<std::uint16_t>(b.data() + at); }

// Checks the 54-byte header of a bottom-up 24-bit BMP. The stride rounds 3 * width up to a
// multiple of 4: width 5 gives 15, padded to 16; width 1 gives 3, padded to 4.
void ExpectHeader(const PictureBytes& bytes, int width, int height) {
    const std::uint32_t stride = std::uint32_t((3 * width + 3) / 4 * 4);
    // Asserted first, so the header reads below stay inside the bytes.
    ASSERT_EQ(bytes.size(), 54u + stride * std::uint32_t(height));
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(U32(bytes, 2), 54u + stride * std::uint32_t(height)) << "bfSize";
    EXPECT_EQ(U32(bytes, 6), 0u) << "reserved";
    EXPECT_EQ(U32(bytes, 10), 54u) << "bfOffBits";
    EXPECT_EQ(U32(bytes, 14), 40u) << "biSize";
    EXPECT_EQ(I32(bytes, 18), width);
    EXPECT_EQ(I32(bytes, 22), height) << "positive: bottom-up";
    EXPECT_EQ(U16(bytes, 26), 1) << "planes";
    EXPECT_EQ(U16(bytes, 28), 24) << "bits";
    EXPECT_EQ(U32(bytes, 30), 0u) << "BI_RGB";
    EXPECT_EQ(U32(bytes, 34), stride * std::uint32_t(height)) << "biSizeImage";
    EXPECT_EQ(U32(bytes, 46), 0u) << "palette size";
}

// Callers pass sizeof - 1 so the literal's terminating zero is left out.
ByteView View(const char* text, std::size_t size) { return AsBytes(text, size); }

}  // namespace

TEST(PictureBytes, LayoutForEveryRowPadding) {
    // Widths 1 to 4 give every remainder of 3 * width modulo 4, so every padding length from 0 to
    // 3 is tried.
    for (int width = 1; width <= 5; ++width) {
        for (int height = 1; height <= 3; ++height) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            // A source image whose own row padding is not zero must not leak into the bytes.
            const QImage pattern = PatternImage(width, height);
            const int sourceStride = 3 * width + 7;
            // Filled with 0xAA so that copied source padding would show as non-zero pad bytes.
            std::vector<uchar> buffer(std::size_t(sourceStride) * height, 0xAA);
            for (int y = 0; y < height; ++y) {
                std::memcpy(buffer.data() + std::size_t(y) * sourceStride, pattern.constScanLine(y), 3 * width);
            }
            // Wraps the buffer without copying, so `buffer` must outlive `source`.
            const QImage source(buffer.data(), width, height, sourceStride, QImage::Format_BGR888);

            const PictureBytes bytes = ImageToPictureBytes(source);
            ExpectHeader(bytes, width, height);
            EXPECT_TRUE(IsPictureBytes(bytes));
            EXPECT_EQ(PictureBytesWidth(bytes), width);
            EXPECT_EQ(PictureBytesHeight(bytes), height);
            const int stride = PictureStride(width);
            for (int row = 0; row < height; ++row) {
                // With height 3, stored row 0 holds image row 2.
                const int y = height - 1 - row;  // the first stored row is the bottom one
                for (int x = 0; x < width; ++x) {
                    const QRgb pixel = PatternPixel(x, y);
                    // Width 5 (stride 16), row 1, x 2: 54 + 16 + 6 = 76.
                    const std::size_t at = 54 + std::size_t(row) * stride + 3 * x;
                    EXPECT_EQ(bytes[at], qBlue(pixel));
                    EXPECT_EQ(bytes[at + 1], qGreen(pixel));
                    EXPECT_EQ(bytes[at + 2], qRed(pixel));
                }
                for (int pad = 3 * width; pad < stride; ++pad) {
                    EXPECT_EQ(bytes[54 + std::size_t(row) * stride + pad], 0) << "padding of row " << row;
                }
            }
            EXPECT_EQ(PictureBytesToImage(bytes), pattern);

            const PictureBytes black = MakePictureBytes(width, height);
            ExpectHeader(black, width, height);
            // A new picture is all black: every byte after the header is zero.
            EXPECT_TRUE(std::all_of(black.begin() + 54, black.end(), [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(PictureBytes, OtherImageFormatsConvertToTheSamePixels) {
    QImage rgb32(3, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(1, 2, 3));
    rgb32.setPixel(2, 1, qRgb(250, 128, 7));
    const QImage back = PictureBytesToImage(ImageToPictureBytes(rgb32));
    ASSERT_EQ(back.format(), QImage::Format_BGR888);
    // Bgr lists blue, green, red, so qRgb(1, 2, 3) reads back as {3, 2, 1}.
    EXPECT_EQ((PixelAt(back, 0, 0)), (Bgr{3, 2, 1}));
    EXPECT_EQ((PixelAt(back, 2, 1)), (Bgr{7, 128, 250}));
    // A null image gives a bare header with no rows.
    EXPECT_EQ(ImageToPictureBytes(QImage()).size(), 54u);
}

TEST(PictureBytes, RejectsHeadersThatDoNotDescribeTheBytes) {
    const PictureBytes good = ImageToPictureBytes(PatternImage(3, 2));
    ASSERT_TRUE(IsPictureBytes(good));
    // Each case writes `value` at offset `at` as a 1, 2 or 4-byte little-endian field.
    struct Case {
        const char* name;
        std::size_t at;
        std::int64_t value;
        int size;
    };
    // The good picture is 3 x 2 with stride 12, so 78 bytes. Height 3 would need 90, and pixels at
    // offset 60 would end at 84.
    const Case cases[] = {
        {"signature", 0, 'X', 1},       {"32 bits", 28, 32, 2},          {"RLE", 30, 1, 4},
        {"top-down", 22, -2, 4},        {"negative width", 18, -3, 4},   {"taller than the data", 22, 3, 4},
        {"huge width", 18, 0x7fffffff, 4}, {"pixels past the end", 10, 60, 4}, {"info header", 14, 12, 4},
    };
    for (const Case& c : cases) {
        PictureBytes bad = good;
        if (c.size == 1) bad[c.at] = std::uint8_t(c.value);
        if (c.size == 2) WriteLE<std::uint16_t>(bad.data() + c.at, std::uint16_t(c.value));
        if (c.size == 4) WriteLE<std::int32_t>(bad.data() + c.at, std::int32_t(c.value));
        EXPECT_FALSE(IsPictureBytes(bad)) << c.name;
        EXPECT_TRUE(PictureBytesToImage(bad).isNull()) << c.name;
    }
    // Every proper prefix, including the empty one, is refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(IsPictureBytes(ByteView(good.data(), cut))) << cut;
    }
}

TEST(LoadPicture, ReadsPictureBytesBmpJpegAndGif) {
    const QImage pattern = PatternImage(5, 3);
    {
        const auto picture = LoadPicture(ImageToPictureBytes(pattern));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->image, pattern);
        EXPECT_TRUE(picture->transparent.isNull());
        // Neither mask exists for a picture that is not a pointer.
        EXPECT_TRUE(picture->inverting.isNull());
    }
    {
        // An 8-bit BMP, which Qt's reader handles.
        QImage indexed = pattern.convertToFormat(QImage::Format_Indexed8);
        const auto picture = LoadPicture(Encoded(indexed, "BMP"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->image.format(), QImage::Format_BGR888);
        EXPECT_EQ(picture->image, indexed.convertToFormat(QImage::Format_BGR888));
    }
    {
        QImage flat(16, 8, QImage::Format_RGB32);
        flat.fill(qRgb(200, 40, 90));
        const auto picture = LoadPicture(Encoded(flat, "JPEG"));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->image.size(), QSize(16, 8));
        const Bgr c = PixelAt(picture->image, 7, 3);
        // JPEG is lossy, so each channel may be off by up to 4.
        EXPECT_NEAR(c.r, 200, 4);
        EXPECT_NEAR(c.g, 40, 4);
        EXPECT_NEAR(c.b, 90, 4);
    }
    {
        // GIF89a, 2 x 1, palette white, black, pixels 0 then 1 (Qt writes no GIF).
        static const char gif[] =
            "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
            ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00;";
        const auto picture = LoadPicture(View(gif, sizeof gif - 1));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->image.size(), QSize(2, 1));
        EXPECT_EQ((PixelAt(picture->image, 0, 0)), (Bgr{255, 255, 255}));
        EXPECT_EQ((PixelAt(picture->image, 1, 0)), (Bgr{0, 0, 0}));
        EXPECT_TRUE(picture->transparent.isNull());
    }
    {
        // The same with colour 0 transparent: that pixel is laid over white, so that drawing
        // the picture never shows what the canvas held before.
        static const char gif[] =
            "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
            "!\xf9\x04\x01\x00\x00\x00\x00"
            ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00;";
        const auto picture = LoadPicture(View(gif, sizeof gif - 1));
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->transparent.isNull());
        EXPECT_EQ((PixelAt(picture->image, 0, 0)), (Bgr{255, 255, 255}));
        EXPECT_EQ((PixelAt(picture->image, 1, 0)), (Bgr{0, 0, 0}));
    }
}

// kPointerRows marks each pixel. The transparent mask has 1 only at 't' and the inverting mask
// only at 'i'; colours are checked only for 'b' and 'w'.
TEST(LoadPicture, DecodesBothMasksOfAPointer) {
    const auto picture = LoadPicture(PointerFile());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->image.size(), QSize(8, 4));
    ASSERT_FALSE(picture->transparent.isNull());
    ASSERT_FALSE(picture->inverting.isNull());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char kind = kPointerRows[y][x];
            SCOPED_TRACE(testing::Message() << x << "," << y << " " << kind);
            EXPECT_EQ(picture->transparent.pixelIndex(x, y), kind == 't' ? 1 : 0);
            EXPECT_EQ(picture->inverting.pixelIndex(x, y), kind == 'i' ? 1 : 0);
            if (kind == 'b') {
                EXPECT_EQ((PixelAt(picture->image, x, y)), (Bgr{0, 0, 0}));
            }
            if (kind == 'w') {
                EXPECT_EQ((PixelAt(picture->image, x, y)), (Bgr{255, 255, 255}));
            }
        }
    }
}

TEST(LoadPicture, DamagedOrForeignBytesGiveNothing) {
    EXPECT_FALSE(LoadPicture({}));
    EXPECT_FALSE(LoadPicture(View("BM", 2)));
    EXPECT_FALSE(LoadPicture(View("not a picture at all, just text", 31)));
    EXPECT_FALSE(LoadPicture(Encoded(PatternImage(4, 4), "PNG"))) << "not one of the formats";

    const ByteBlock pointer = PointerFile();
    // Every prefix of the pointer file: nothing read outside it (the sanitiser build checks).
    for (std::size_t cut = 0; cut < pointer.size(); ++cut) {
        EXPECT_FALSE(LoadPicture(ByteView(pointer.data(), cut))) << cut;
    }
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        int size;
    };
    // The pointer's 40-byte info header starts at byte 22, and the cases measure from there.
    // Offsets 14 and 18 are the image size and offset fields before it.
    const std::size_t info = 22;
    // 0xfffffff8 read as a signed height is -8.
    const Case cases[] = {
        {"image offset past the end", 18, 5000, 4},
        {"image size past the end", 14, 0xffffffff, 4},
        {"zero width", info + 4, 0, 4},
        {"huge width", info + 4, 0x40000000, 4},
        {"odd double height", info + 8, 7, 4},
        {"negative height", info + 8, 0xfffffff8, 4},
        {"3 bits per pixel", info + 14, 3, 2},
        {"compressed", info + 16, 1, 4},
        {"info header longer than the image", info, 4000, 4},
        {"masks taller than the data", info + 8, 64, 4},
    };
    for (const Case& c : cases) {
        ByteBlock bad = pointer;
        if (c.size == 2) WriteLE<std::uint16_t>(bad.data() + c.at, std::uint16_t(c.value));
        if (c.size == 4) WriteLE<std::uint32_t>(bad.data() + c.at, c.value);
        EXPECT_FALSE(LoadPicture(bad)) << c.name;
    }
}

TEST(LoadPicture, PaletteIndexBeyondAShortPaletteIsBlack) {
    // An 8-bit pointer whose palette holds one colour but whose pixel asks for colour 200.
    ByteBlock file = PointerFile();
    const std::size_t info = 22;
    // Copies the 40-byte info header, then sets bits per pixel (offset 14) to 8 and colours used
    // (offset 32) to 1.
    ByteBlock image(file.begin() + info, file.begin() + info + 40);
    WriteLE<std::uint16_t>(image.data() + 14, 8);
    WriteLE<std::uint32_t>(image.data() + 32, 1);  // colours used
    // Stored as bytes 00 00 ff 00: blue 0, green 0, red 255.
    AppendLE<std::uint32_t>(image, 0x00ff0000);   // the one colour: red
    for (int row = 0; row < 4; ++row) {
        // Eight 1-byte pixels per row is already a multiple of 4, so no padding is added. Column 0
        // uses index 0 and the rest ask for 200.
        for (int x = 0; x < 8; ++x) image.push_back(x == 0 ? 0 : 200);
    }
    // Each 8-pixel, 1-bit mask row takes one byte, padded to four; all zero leaves every pixel
    // shown.
    for (int row = 0; row < 4; ++row) AppendLE<std::uint32_t>(image, 0);  // AND mask: all shown
    // Updates the image size field to match the rebuilt image.
    WriteLE<std::uint32_t>(file.data() + 14, std::uint32_t(image.size()));
    // Keeps only the 22 bytes before the old image and appends the new one.
    file.resize(info);
    AppendBytes(file, image);
    const auto picture = LoadPicture(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ((PixelAt(picture->image, 0, 0)), (Bgr{0, 0, 255}));
    // Index 200 lies past the one-colour palette and comes out black.
    EXPECT_EQ((PixelAt(picture->image, 1, 0)), (Bgr{0, 0, 0}));
}
