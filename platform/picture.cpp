/*
 * Converts between 24-bit uncompressed bottom-up BMP bytes and QImage, and turns BMP, cursor or
 * icon, or other picture bytes into a Picture of a colour image with optional transparent and
 * inverting masks. IsPictureBytes checks every header field before any pixels are copied, and rows
 * flip between the file's bottom-up order and QImage's top-down order. Cursor entries are decoded
 * by hand, either as PNG or as a DIB with an AND mask.
 */
#include "platform/picture.h"

#include <cstring>
#include <limits>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Largest picture we accept from bytes; keeps stride x height inside 32 bits.
constexpr std::int64_t kMaxPictureBytes = std::numeric_limits<std::int32_t>::max();

// Rows pad to four bytes, so width 5 gives (15 + 3) / 4 * 4 = 16 bytes a row; the pixels plus the
// header must fit in int32, which keeps the header's 32-bit size fields from wrapping.
bool FitsPicture(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return false;
    const std::int64_t stride = (3 * width + 3) / 4 * 4;
    return stride * height <= kMaxPictureBytes - kPictureHeaderSize;
}

// A .cur (or .ico) file: the first image of its directory. Qt's reader keeps only the colours, so
// both masks are decoded here: AND bit 1 with colour 0 leaves the canvas alone, AND bit 1 with a
// non-zero colour inverts it, AND bit 0 paints the colour.
bool LooksLikeCursorFile(ByteView bytes) {
    // Needs the six-byte directory header and one sixteen-byte entry: a reserved word of zero,
    // type 1 (icon) or 2 (cursor), and at least one image.
    if (bytes.size() < 6 + 16) return false;
    const std::uint8_t* p = bytes.data();
    const auto type = ReadLE<std::uint16_t>(p + 2);
    return ReadLE<std::uint16_t>(p) == 0 && (type == 1 || type == 2) && ReadLE<std::uint16_t>(p + 4) >= 1;
}

// Bounds the width and half the stored height, so that strides and offsets stay small.
constexpr int kMaxCursorSide = 1024;

// An image with an alpha channel: its (nearly) clear pixels become the transparent mask.
Picture WithTransparency(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Picture picture{QImage(argb.size(), QImage::Format_BGR888), QImage(argb.size(), QImage::Format_Mono), {}};
    picture.transparent.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.transparent.fill(0);
    picture.image.fill(Qt::black);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out = picture.image.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha below 128 marks the pixel transparent and leaves it black; images decoded this
            // way get no inverting mask.
            if (qAlpha(row[x]) < 128) {
                picture.transparent.setPixel(x, y, 1);
                continue;
            }
            out[3 * x] = std::uint8_t(qBlue(row[x]));
            out[3 * x + 1] = std::uint8_t(qGreen(row[x]));
            out[3 * x + 2] = std::uint8_t(qRed(row[x]));
        }
    }
    return picture;
}

std::optional<Picture> DecodeCursorPng(ByteView data) {
    QImage png;
    if (!png.loadFromData(data.data(), qsizetype(data.size()), "PNG")) return std::nullopt;
    return WithTransparency(png);
}

std::optional<Picture> DecodeCursorFile(ByteView bytes) {
    if (!LooksLikeCursorFile(bytes)) return std::nullopt;
    const std::uint8_t* entry = bytes.data() + 6;
    // The first entry gives the image's byte count at offset 8 and its start at offset 12.
    const std::uint64_t size = ReadLE<std::uint32_t>(entry + 8);
    const std::uint64_t offset = ReadLE<std::uint32_t>(entry + 12);
    // Comparing size with what remains after offset, rather than adding the two, cannot wrap.
    if (offset >= bytes.size() || size > bytes.size() - offset) return std::nullopt;
    const ByteView data = bytes.subspan(std::size_t(offset), std::size_t(size));
    // A PNG stream is recognised by its signature; anything else is read as a DIB without a file
    // header.
    if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        return DecodeCursorPng(data);
    }
    if (data.size() < std::size_t(kInfoHeaderSize)) return std::nullopt;
    const std::uint8_t* info = data.data();
    const std::uint32_t headerSize = ReadLE<std::uint32_t>(info);
    const std::int32_t width = ReadLE<std::int32_t>(info + 4);
    // A cursor DIB's height counts the colour rows and the AND-mask rows together, so it must be
    // even; a 32-high cursor stores 64.
    const std::int32_t doubleHeight = ReadLE<std::int32_t>(info + 8);
    const int bits = ReadLE<std::uint16_t>(info + 14);
    const std::uint32_t compression = ReadLE<std::uint32_t>(info + 16);
    const std::uint32_t colorsUsed = ReadLE<std::uint32_t>(info + 32);
    if (headerSize < std::uint32_t(kInfoHeaderSize) || headerSize > data.size()) return std::nullopt;
    if (compression != 0) return std::nullopt;
    if (width <= 0 || width > kMaxCursorSide) return std::nullopt;
    if (doubleHeight <= 0 || doubleHeight > 2 * kMaxCursorSide || doubleHeight % 2 != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    const int height = doubleHeight / 2;

    // Palette for the indexed depths.
    std::size_t paletteEntries = 0;
    if (bits <= 8) {
        const std::size_t full = std::size_t(1) << bits;
        // Zero, or more than the depth allows, means the full palette: 4 bits with colorsUsed 0
        // gives 16 entries.
        paletteEntries = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    }
    const std::size_t paletteAt = headerSize;
    const std::size_t colourAt = paletteAt + 4 * paletteEntries;
    // Rows pad to 32 bits: width 20 at 4 bits gives (80 + 31) / 32 * 4 = 12 bytes, and its one-bit
    // mask row gives (20 + 31) / 32 * 4 = 4.
    const std::size_t colourStride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t maskStride = (std::size_t(width) + 31) / 32 * 4;
    const std::size_t maskAt = colourAt + colourStride * std::size_t(height);
    const std::size_t end = maskAt + maskStride * std::size_t(height);
    // Some writers leave out an all-zero AND mask of 32-bit images; everything else must be there.
    const bool hasMask = end <= data.size();
    // The palette and colour rows end at maskAt, so they must lie wholly inside the entry; only a
    // 32-bit image may lack the mask, and then every AND bit reads as 0.
    if (maskAt > data.size() || (!hasMask && bits != 32)) return std::nullopt;

    // Packed depths start at the high bits, so pixel 0 is the top bit or the top nibble; an index
    // past the palette reads as black instead of reading beyond it.
    auto colourOf = [&](const std::uint8_t* row, int x) -> QRgb {
        std::size_t index = 0;
        switch (bits) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0f; break;
        case 8: index = row[x]; break;
        case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default: return qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
        }
        if (index >= paletteEntries) return qRgb(0, 0, 0);
        const std::uint8_t* c = data.data() + paletteAt + 4 * index;
        return qRgb(c[2], c[1], c[0]);
    };

    // A 32-bit image whose alpha is used decides transparency by alpha, not by the AND mask.
    bool useAlpha = false;
    // Alpha bytes that are all zero mean the alpha is unused, and the AND mask decides; a single
    // non-zero alpha byte switches the whole image to alpha.
    if (bits == 32) {
        for (int y = 0; y < height && !useAlpha; ++y) {
            const std::uint8_t* row = data.data() + colourAt + colourStride * std::size_t(y);
            for (int x = 0; x < width; ++x) {
                if (row[4 * x + 3] != 0) {
                    useAlpha = true;
                    break;
                }
            }
        }
    }

    Picture picture{QImage(width, height, QImage::Format_BGR888), QImage(width, height, QImage::Format_Mono),
                    QImage(width, height, QImage::Format_Mono)};
    if (picture.image.isNull() || picture.transparent.isNull() || picture.inverting.isNull()) return std::nullopt;
    picture.transparent.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.inverting.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.transparent.fill(0);
    picture.inverting.fill(0);
    for (int y = 0; y < height; ++y) {
        const std::size_t fileRow = std::size_t(height - 1 - y);  // rows are stored bottom-up
        const std::uint8_t* colourRow = data.data() + colourAt + colourStride * fileRow;
        const std::uint8_t* maskRow = hasMask ? data.data() + maskAt + maskStride * fileRow : nullptr;
        std::uint8_t* out = picture.image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = colourOf(colourRow, x);
            // With alpha in use, the AND bit follows alpha below 128, so such pixels become
            // transparent and never inverting.
            bool andBit = maskRow != nullptr && ((maskRow[x / 8] >> (7 - x % 8)) & 1) != 0;
            if (useAlpha) andBit = qAlpha(colour) < 128;
            const bool black = (colour & 0x00ffffff) == 0;
            if (andBit && (black || useAlpha)) {
                picture.transparent.setPixel(x, y, 1);
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = 0;
                continue;
            }
            if (andBit) picture.inverting.setPixel(x, y, 1);
            out[3 * x] = std::uint8_t(qBlue(colour));
            out[3 * x + 1] = std::uint8_t(qGreen(colour));
            out[3 * x + 2] = std::uint8_t(qRed(colour));
        }
    }
    return picture;
}

}  // namespace

// Writes the 14-byte file header and a 40-byte info header for 24-bit uncompressed bottom-up
// pixels placed right after them; out must hold kPictureHeaderSize bytes.
void WritePictureHeader(std::uint8_t* out, int width, int height) {
    const std::uint32_t imageSize = std::uint32_t(PictureStride(width)) * std::uint32_t(height);
    std::memset(out, 0, kPictureHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    WriteLE<std::uint32_t>(out + 2, kPictureHeaderSize + imageSize);  // bfSize
    WriteLE<std::uint32_t>(out + 10, kPictureHeaderSize);            // bfOffBits
    std::uint8_t* info = out + kFileHeaderSize;
    WriteLE<std::uint32_t>(info + 0, kInfoHeaderSize);
    WriteLE<std::int32_t>(info + 4, width);
    WriteLE<std::int32_t>(info + 8, height);  // positive: rows bottom-up
    WriteLE<std::uint16_t>(info + 12, 1);     // planes
    WriteLE<std::uint16_t>(info + 14, 24);    // bits per pixel
    WriteLE<std::uint32_t>(info + 16, 0);     // BI_RGB
    WriteLE<std::uint32_t>(info + 20, imageSize);
    // Resolution and palette fields stay zero.
}

PictureBytes MakePictureBytes(int width, int height) {
    // Negative sizes clamp to zero, so -3 by 10 gives a picture of width 0.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    PictureBytes bytes;
    ResizeBytes(bytes, kPictureHeaderSize + std::size_t(PictureStride(width)) * std::size_t(height));
    WritePictureHeader(bytes.data(), width, height);
    return bytes;
}

bool IsPictureBytes(ByteView bytes) {
    if (bytes.size() < std::size_t(kPictureHeaderSize)) return false;
    const std::uint8_t* p = bytes.data();
    if (p[0] != 'B' || p[1] != 'M') return false;
    const std::uint8_t* info = p + kFileHeaderSize;
    if (ReadLE<std::uint32_t>(info) < std::uint32_t(kInfoHeaderSize)) return false;
    const std::int32_t width = ReadLE<std::int32_t>(info + 4);
    const std::int32_t height = ReadLE<std::int32_t>(info + 8);
    if (ReadLE<std::uint16_t>(info + 14) != 24) return false;
    if (ReadLE<std::uint32_t>(info + 16) != 0) return false;  // BI_RGB only
    if (width < 0 || height < 0) return false;                // bottom-up only
    // A zero width or height leaves no pixel rows to check, only the offset; PictureBytesToImage
    // still turns such bytes into a null image.
    if (width == 0 || height == 0) {
        // An empty picture: the header alone.
        return ReadLE<std::uint32_t>(p + 10) >= std::uint32_t(kPictureHeaderSize);
    }
    if (!FitsPicture(width, height)) return false;
    // The sum is taken in 64 bits, so an offset near 4 GiB plus the pixel area cannot wrap before
    // the comparison.
    const std::uint64_t offset = ReadLE<std::uint32_t>(p + 10);
    if (offset < std::uint64_t(kPictureHeaderSize)) return false;
    const std::uint64_t need = offset + std::uint64_t(PictureStride(width)) * std::uint64_t(height);
    return need <= bytes.size();
}

int PictureBytesWidth(ByteView bytes) {
    if (bytes.size() < std::size_t(kPictureHeaderSize)) return 0;
    return ReadLE<std::int32_t>(bytes.data() + kFileHeaderSize + 4);
}

int PictureBytesHeight(ByteView bytes) {
    if (bytes.size() < std::size_t(kPictureHeaderSize)) return 0;
    return ReadLE<std::int32_t>(bytes.data() + kFileHeaderSize + 8);
}

QImage PictureBytesToImage(ByteView bytes) {
    if (!IsPictureBytes(bytes)) return {};
    const int width = PictureBytesWidth(bytes);
    const int height = PictureBytesHeight(bytes);
    if (width == 0 || height == 0) return {};
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull()) return {};
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::uint8_t* pixels = bytes.data() + ReadLE<std::uint32_t>(bytes.data() + 10);
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        // File row 0 is the picture's bottom, so output row y reads file row height - 1 - y,
        // copying width * 3 bytes and skipping the padding.
        const std::uint8_t* from = pixels + std::size_t(height - 1 - y) * stride;
        std::memcpy(image.scanLine(y), from, rowBytes);
    }
    return image;
}

PictureBytes ImageToPictureBytes(const QImage& image) {
    // A null image gives the zero-by-zero, header-only picture, which IsPictureBytes accepts.
    if (image.isNull()) return MakePictureBytes(0, 0);
    // BGR888 scan lines already hold blue, green and red bytes in file order; other formats are
    // converted to it.
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    const int width = bgr.width();
    const int height = bgr.height();
    PictureBytes bytes = MakePictureBytes(width, height);
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::uint8_t* pixels = bytes.data() + kPictureHeaderSize;
    for (int y = 0; y < height; ++y) {
        // Only the pixel bytes: the padding stays zero whatever QImage keeps there.
        std::memcpy(pixels + std::size_t(height - 1 - y) * stride, bgr.constScanLine(y), rowBytes);
    }
    return bytes;
}

std::optional<Picture> LoadPicture(ByteView bytes) {
    if (bytes.empty()) return std::nullopt;
    // BMP bytes are tried first, then the cursor directory; only bytes that neither check claims
    // reach the general reader, whose picture is returned as it is.
    if (IsPictureBytes(bytes)) {
        QImage image = PictureBytesToImage(bytes);
        if (image.isNull()) return std::nullopt;
        // A BMP carries no masks, so both mask images stay null.
        return Picture{std::move(image), {}, {}};
    }
    if (LooksLikeCursorFile(bytes)) return DecodeCursorFile(bytes);
    return ReadPictureFile(bytes).picture;
}
