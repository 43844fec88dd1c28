// Picture files as they come: incomplete files, the size limits, RLE bitmaps and transparency.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/picture.h"
#include "support/picture_fixtures.h"

namespace {

// A colourful picture of any size (every channel varies along both directions).
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((7 * x + y) & 0xff, (3 * y + 50) & 0xff, (x * y) & 0xff));
    }
    return image;
}

// GIF89a, 2 x 1, palette white, black, pixels 0 then 1; `transparent0` makes colour 0 transparent.
ByteBlock TwoPixelGif(bool transparent0) {
    static const char head[] = "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00";
    static const char control[] = "!\xf9\x04\x01\x00\x00\x00\x00";
    static const char image[] = ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00;";
    ByteBlock gif;
    AppendBytes(gif, AsBytes(head, sizeof head - 1));
    if (transparent0) AppendBytes(gif, AsBytes(control, sizeof control - 1));
    AppendBytes(gif, AsBytes(image, sizeof image - 1));
    return gif;
}

// A BMP header (file and 40-byte info header) for the given size, bits and compression, with a
// palette of `colours` entries (blue, green, red, 0) behind it and the pixels right after.
ByteBlock BmpHeader(int width, int height, int bits, std::uint32_t compression, const std::vector<QRgb>& colours) {
    ByteBlock file = {'B', 'M'};
    AppendLE<std::uint32_t>(file, 0);
    AppendLE<std::uint32_t>(file, 0);
    AppendLE<std::uint32_t>(file, std::uint32_t(54 + 4 * colours.size()));
    AppendLE<std::uint32_t>(file, 40);
    AppendLE<std::int32_t>(file, width);
    AppendLE<std::int32_t>(file, height);
    AppendLE<std::uint16_t>(file, 1);
    AppendLE<std::uint16_t>(file, std::uint16_t(bits));
    AppendLE<std::uint32_t>(file, compression);
    for (int i = 0; i < 3; ++i) AppendLE<std::uint32_t>(file, 0);
    AppendLE<std::uint32_t>(file, std::uint32_t(colours.size()));
    AppendLE<std::uint32_t>(file, 0);
    for (const QRgb c : colours) {
        file.push_back(std::uint8_t(qBlue(c)));
        file.push_back(std::uint8_t(qGreen(c)));
        file.push_back(std::uint8_t(qRed(c)));
        file.push_back(0);
    }
    return file;
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

// 5 x 3, RLE8, palette red, green, blue. Bottom row: 2 red, then a jump 1 up; middle row from
// x 2: 1 green, then end of line; top row: 3 blue as stored indexes (padded), then the end.
ByteBlock RleBitmap() {
    ByteBlock file = BmpHeader(5, 3, 8, 1, {kRed, kGreen, kBlue});
    const std::uint8_t runs[] = {2, 0, 0, 2, 0, 1, 1, 1, 0, 0, 0, 3, 2, 2, 2, 0, 0, 1};
    file.insert(file.end(), std::begin(runs), std::end(runs));
    return file;
}

Bgr AsBgr(QRgb c) { return {std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c))}; }
const Bgr kWhite{255, 255, 255};

}  // namespace

TEST(ReadPictureFile, EveryCutShortFileIsIncompleteAndNeverLoaded) {
    // The first 1000 bytes of a 37 x 23 BMP used to open with the missing rows taken from
    // whatever memory the reader was given.
    const ByteBlock bmp24 = ImageToPictureBytes(Gradient(37, 23));
    const ByteBlock first1000(bmp24.begin(), bmp24.begin() + 1000);
    const PictureFile cut = ReadPictureFile(first1000);
    EXPECT_EQ(cut.status, PictureFileStatus::Incomplete);
    EXPECT_EQ(cut.size, QSize(37, 23));
    EXPECT_FALSE(cut.picture);

    struct Case {
        const char* name;
        ByteBlock file;
    };
    const Case cases[] = {
        {"24-bit BMP", bmp24},
        {"8-bit BMP", Encoded(Gradient(9, 6).convertToFormat(QImage::Format_Indexed8), "BMP")},
        {"32-bit BMP", Encoded(Gradient(9, 6).convertToFormat(QImage::Format_RGB32), "BMP")},
        {"RLE8 BMP", RleBitmap()},
        {"JPEG", Encoded(Gradient(40, 24), "JPEG")},
        {"GIF", TwoPixelGif(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFile whole = ReadPictureFile(c.file);
        ASSERT_EQ(whole.status, PictureFileStatus::Loaded);
        ASSERT_TRUE(whole.picture);
        for (std::size_t length = 1; length < c.file.size(); ++length) {
            const PictureFile part = ReadPictureFile(ByteView(c.file.data(), length));
            // The GIF's trailer (its last byte) is not needed for its one picture.
            if (std::string(c.name) == "GIF" && length == c.file.size() - 1) continue;
            ASSERT_NE(part.status, PictureFileStatus::Loaded) << length << " of " << c.file.size();
            EXPECT_FALSE(part.picture);
        }
    }
}

TEST(ReadPictureFile, RleBitmapsShowSkippedPixelsWhite) {
    const PictureFile file = ReadPictureFile(RleBitmap());
    ASSERT_EQ(file.status, PictureFileStatus::Loaded);
    const QImage& image = file.picture->image;
    ASSERT_EQ(image.size(), QSize(5, 3));
    // Top-down: row 0 is the top (last stored) row.
    const Bgr w = kWhite, r = AsBgr(kRed), g = AsBgr(kGreen), b = AsBgr(kBlue);
    const Bgr expected[3][5] = {{b, b, b, w, w}, {w, w, g, w, w}, {r, r, w, w, w}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(image, x, y), expected[y][x]) << x << "," << y;
    }
    // Runs that stop before the bitmap ends, with no end mark, leave it incomplete.
    ByteBlock unended = RleBitmap();
    unended.resize(unended.size() - 2);
    EXPECT_EQ(ReadPictureFile(unended).status, PictureFileStatus::Incomplete);
}

TEST(ReadPictureFile, SizeLimitsAreTheSameForEveryFormat) {
    struct Case {
        int width;
        int height;
        bool allowed;
    };
    const Case cases[] = {
        {kMaxPictureSide, 1, true},         {kMaxPictureSide + 1, 1, false}, {40000, 1, false},
        {1, kMaxPictureSide + 1, false},    {26000, 26000, true},            {27000, 27000, false},
        {0, 5, false},                      {5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed);
        if (c.width <= 0 || c.height <= 0) continue;
        // Only the header: a picture over the limits is refused before its pixels are looked for.
        const PictureFile bmp = ReadPictureFile(BmpHeader(c.width, c.height, 24, 0, {}));
        EXPECT_EQ(bmp.status, c.allowed ? PictureFileStatus::Incomplete : PictureFileStatus::TooLarge);
        EXPECT_EQ(bmp.size, QSize(c.width, c.height));
    }
    EXPECT_EQ(ReadPictureFile(BmpHeader(40000, -1, 24, 0, {})).size, QSize(40000, 1)) << "top-down";
}

TEST(ReadPictureFile, LargeJpegAndGifOpenPastTheReadersOwnDefault) {
    // A 6000 x 6000 picture needs 137 MB decoded, over the 128 MB that Qt's readers allow by
    // default. The fixtures are small pictures whose headers say 6000 x 6000.
    ByteBlock jpeg = Encoded(Gradient(16, 16), "JPEG");
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {  // the frame header: height, then width
            jpeg[i + 5] = jpeg[i + 7] = 6000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 6000 & 0xff;
            break;
        }
    }
    ByteBlock gif = TwoPixelGif(false);
    for (const std::size_t at : {std::size_t(6), std::size_t(8), std::size_t(24), std::size_t(26)}) {
        WriteLE<std::uint16_t>(gif.data() + at, 6000);  // screen and image width and height
    }
    for (const ByteBlock& file : {jpeg, gif}) {
        const PictureFile large = ReadPictureFile(file);
        ASSERT_EQ(large.status, PictureFileStatus::Loaded);
        EXPECT_EQ(large.picture->image.size(), QSize(6000, 6000));
    }
}

TEST(ReadPictureFile, TransparentPixelsAreLaidOverWhite) {
    const PictureFile gif = ReadPictureFile(TwoPixelGif(true));
    ASSERT_EQ(gif.status, PictureFileStatus::Loaded);
    EXPECT_TRUE(gif.picture->transparent.isNull());
    EXPECT_EQ(PixelAt(gif.picture->image, 0, 0), kWhite) << "transparent colour 0";
    EXPECT_EQ(PixelAt(gif.picture->image, 1, 0), (Bgr{0, 0, 0}));

}
