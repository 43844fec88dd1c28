/*
 * Builds small pictures, a one-bit pointer file and Qt images with known pixels, and reads pixels
 * back from them, so tests can compare exact colours. Qt images use Format_BGR888, whose bytes are
 * read directly as blue, green and red. PictureBytes are filled row by row through a pixel
 * function in stored bottom-up order, with the padding after each row's pixels set to a chosen
 * byte. Uniform and pseudo-random pictures are both built on that same filler.
 */
#include "support/picture_fixtures.h"

#include <QBuffer>

// Pixel (1, 2), for example, has red 200 - 7 - 6 = 187, green 100 + 1 + 60 = 161 and blue 10 + 40
// + 2 = 52.
QRgb PatternPixel(int x, int y) { return qRgb(200 - 7 * x - 3 * y, 100 + x + 30 * y, 10 + 40 * x + y); }

QImage PatternImage(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, PatternPixel(x, y));
    }
    return image;
}

Bgr PixelAt(const QImage& image, int x, int y) {
    // Each pixel takes three bytes in a BGR888 scan line, so pixel x starts at byte 3x.
    const std::uint8_t* p = image.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

ByteBlock Encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    // A failed open or a failed save both give an empty block, so callers can test for empty.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) return {};
    return ByteBlock(data.begin(), data.end());
}

Bgr Inverted(Bgr c) { return {std::uint8_t(255 - c.b), std::uint8_t(255 - c.g), std::uint8_t(255 - c.r)}; }

const char* const kPointerRows[4] = {
    "bttttttt",
    "bitttwtt",
    "biittbtw",
    "bbbbtttt",
};

ByteBlock PointerFile() {
    constexpr int kWidth = 8;
    constexpr int kHeight = 4;
    constexpr int kMaskStride = 4;  // 1-bit rows are padded to 32 bits
    ByteBlock image;
    // BITMAPINFOHEADER: the height counts both masks.
    AppendLE<std::uint32_t>(image, 40);
    AppendLE<std::int32_t>(image, kWidth);
    // A cursor's bitmap height covers the colour rows and the mask rows, hence 8 for a 4-row
    // pointer.
    AppendLE<std::int32_t>(image, 2 * kHeight);
    AppendLE<std::uint16_t>(image, 1);
    AppendLE<std::uint16_t>(image, 1);
    // Compression, image size, both resolutions and both colour counts are left at zero.
    for (int i = 0; i < 6; ++i) AppendLE<std::uint32_t>(image, 0);
    // Palette: black, white.
    AppendLE<std::uint32_t>(image, 0x00000000);
    AppendLE<std::uint32_t>(image, 0x00ffffff);
    // Colour (XOR) rows, then AND rows, both bottom-up.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = kHeight - 1; row >= 0; --row) {
            std::uint8_t bits = 0;
            for (int x = 0; x < kWidth; ++x) {
                const char kind = kPointerRows[row][x];
                // For row "bitttwtt", pass 0 sets pixels 1 and 5, giving 0x44; pass 1 sets pixels
                // 1, 2, 3, 4, 6 and 7, giving 0x7B.
                const bool set = pass == 0 ? (kind == 'i' || kind == 'w') : (kind == 't' || kind == 'i');
                if (set) bits |= std::uint8_t(0x80 >> x);
            }
            image.push_back(bits);
            // Each row holds one byte of bits followed by three zero bytes, which pads it to four
            // bytes.
            for (int i = 1; i < kMaskStride; ++i) image.push_back(0);
        }
    }
    ByteBlock file;
    AppendLE<std::uint16_t>(file, 0);  // reserved
    AppendLE<std::uint16_t>(file, 2);  // cursor
    AppendLE<std::uint16_t>(file, 1);  // one image
    file.push_back(kWidth);
    // The directory entry gives the visible height, 4, not the doubled bitmap height.
    file.push_back(kHeight);
    file.push_back(0);
    file.push_back(0);
    AppendLE<std::uint16_t>(file, 0);  // hotspot
    AppendLE<std::uint16_t>(file, 0);
    AppendLE<std::uint32_t>(file, std::uint32_t(image.size()));
    // The image data starts at 22: a 6-byte directory header plus one 16-byte entry.
    AppendLE<std::uint32_t>(file, 22);
    AppendBytes(file, image);
    return file;
}

PictureBytes PictureOf(int width, int height, const std::function<Rgb(int, int)>& pixel, std::uint8_t padding) {
    PictureBytes picture = MakePictureBytes(width, height);
    const int stride = PictureStride(width);
    for (int r = 0; r < height; ++r) {
        std::uint8_t* row = picture.data() + kPictureHeaderSize + std::size_t(r) * std::size_t(stride);
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, r);
            row[3 * x] = std::uint8_t(c.blue);
            row[3 * x + 1] = std::uint8_t(c.green);
            row[3 * x + 2] = std::uint8_t(c.red);
        }
        // Everything from byte 3*width up to the stride is padding and gets the marker byte.
        for (int i = 3 * width; i < stride; ++i) row[i] = padding;
    }
    return picture;
}

PictureBytes UniformPicture(int width, int height, Rgb colour, std::uint8_t padding) {
    return PictureOf(width, height, [&](int, int) { return colour; }, padding);
}

PictureBytes RandomPicture(int width, int height, std::uint32_t seed, std::uint8_t padding) {
    // Mixing the seed before use turns seed 0 into state 1, because xorshift started at 0 would
    // stay at 0.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto level = [&]() -> int {
        const std::uint32_t v = next();
        // One value in eight is exactly 0, one is exactly 255, one in 1..3, one in 252..255, and
        // the other four spread over 0..255 from the bits above the low byte.
        switch (v % 8) {
        case 0: return 0;
        case 1: return 255;
        case 2: return 1 + int((v >> 8) % 3);     // near the low end
        case 3: return 252 + int((v >> 8) % 4);   // near the high end
        default: return int((v >> 8) % 256);
        }
    };
    return PictureOf(width, height, [&](int, int) {
        Rgb c{level(), level(), level()};
        // Four of the six cases copy one channel into another, so about two thirds of pixels have
        // at least one tie.
        switch (next() % 6) {  // ties between channels
        case 0: c.green = c.red; break;
        case 1: c.blue = c.red; break;
        case 2: c.blue = c.green; break;
        case 3: c.green = c.blue = c.red; break;
        default: break;
        }
        return c;
    }, padding);
}

Rgb PixelAt(const PictureBytes& picture, int x, int storedRow) {
    const int width = PictureBytesWidth(picture);
    const std::uint8_t* p = picture.data() + kPictureHeaderSize +
                            std::size_t(storedRow) * std::size_t(PictureStride(width)) + 3 * std::size_t(x);
    // Stored bytes are blue, green, red, so they are reversed into Rgb order here.
    return {p[2], p[1], p[0]};
}

std::vector<std::uint8_t> PaddingBytes(const PictureBytes& picture) {
    const int width = PictureBytesWidth(picture);
    const int height = PictureBytesHeight(picture);
    const int stride = PictureStride(width);
    std::vector<std::uint8_t> padding;
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = picture.data() + kPictureHeaderSize + std::size_t(r) * std::size_t(stride);
        // Each row adds stride minus 3*width bytes, so the result has height times that many
        // bytes.
        padding.insert(padding.end(), row + 3 * width, row + stride);
    }
    return padding;
}

void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}
