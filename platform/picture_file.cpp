// Picture files as they come: the whole file must be there, the picture must fit the limits,
// and nothing the decoder did not write may reach the result. Qt's readers take a truncated
// file as a success and leave the missing rows (and the pixels an RLE bitmap skips) as they
// found the memory, so completeness is checked here first and RLE bitmaps are decoded here.
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/picture.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

class Reader {
public:
    explicit Reader(ByteView bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    bool has(std::size_t count) const { return at_ <= bytes_.size() && bytes_.size() - at_ >= count; }
    std::uint8_t byte() { return bytes_[at_++]; }
    std::uint16_t bigEndian16() {
        const std::uint16_t value = std::uint16_t(bytes_[at_] << 8 | bytes_[at_ + 1]);
        at_ += 2;
        return value;
    }
    bool skip(std::size_t count) {
        if (!has(count)) return false;
        at_ += count;
        return true;
    }
    std::size_t at() const { return at_; }

private:
    ByteView bytes_;
    std::size_t at_;
};

// The parts of a BMP header that decide where its pixels lie.
struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows top-down
    int bits = 0;
    std::uint32_t compression = 0;
    std::size_t paletteAt = 0;
    std::size_t paletteEntries = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t pixelsAt = 0;
};

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

std::optional<BmpLayout> ReadBmpLayout(ByteView bytes) {
    if (bytes.size() < kFileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint8_t* info = bytes.data() + kFileHeaderSize;
    const std::uint32_t infoSize = ReadLE<std::uint32_t>(info);
    BmpLayout layout;
    if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes, 3-byte palette entries
        layout.width = ReadLE<std::int16_t>(info + 4);
        layout.height = ReadLE<std::int16_t>(info + 6);
        layout.bits = ReadLE<std::uint16_t>(info + 10);
        layout.paletteEntrySize = 3;
    } else {
        if (infoSize < 40 || bytes.size() < kFileHeaderSize + 40) return std::nullopt;
        layout.width = ReadLE<std::int32_t>(info + 4);
        layout.height = ReadLE<std::int32_t>(info + 8);
        layout.bits = ReadLE<std::uint16_t>(info + 14);
        layout.compression = ReadLE<std::uint32_t>(info + 16);
        const std::uint32_t coloursUsed = ReadLE<std::uint32_t>(info + 32);
        if (layout.bits <= 8) {
            const std::size_t full = std::size_t(1) << std::min(layout.bits, 8);
            layout.paletteEntries = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        }
    }
    if (layout.bits <= 8 && infoSize == 12) layout.paletteEntries = std::size_t(1) << std::min(layout.bits, 8);
    layout.paletteAt = kFileHeaderSize + infoSize;
    // A 40-byte header keeps its three colour masks right behind it.
    if (infoSize == 40 && (layout.compression == kBitfields || layout.compression == kAlphaBitfields)) {
        layout.paletteAt += layout.compression == kBitfields ? 12 : 16;
    }
    const std::size_t paletteEnd = layout.paletteAt + layout.paletteEntries * layout.paletteEntrySize;
    // A data offset inside the headers is taken as "right behind them", as readers do.
    layout.pixelsAt = std::max<std::size_t>(ReadLE<std::uint32_t>(bytes.data() + 10), paletteEnd);
    if (paletteEnd > bytes.size()) layout.pixelsAt = std::numeric_limits<std::size_t>::max();
    return layout;
}

// Whether every byte that the pixels need is in the file (RLE bitmaps are checked as they are
// decoded).
bool BmpPixelsPresent(const BmpLayout& layout, std::size_t fileSize) {
    if (layout.pixelsAt > fileSize) return false;
    if (layout.compression == kRle8 || layout.compression == kRle4) return true;
    const std::uint64_t rowBytes = (std::uint64_t(layout.width) * std::uint64_t(layout.bits) + 31) / 32 * 4;
    const std::uint64_t rows = std::uint64_t(layout.height < 0 ? -layout.height : layout.height);
    return rowBytes * rows <= fileSize - layout.pixelsAt;
}

QRgb PaletteColour(ByteView bytes, const BmpLayout& layout, unsigned index) {
    if (index >= layout.paletteEntries) return qRgb(0, 0, 0);
    const std::uint8_t* c = bytes.data() + layout.paletteAt + index * layout.paletteEntrySize;
    return qRgb(c[2], c[1], c[0]);
}

// An RLE8 or RLE4 bitmap. Pixels the runs skip (by a jump or an early end of line) show nothing
// of the bitmap: they are white, as transparent pixels are. Nothing when the runs end before
// the bitmap does.
std::optional<QImage> DecodeRle(ByteView bytes, const BmpLayout& layout) {
    const int width = int(layout.width);
    const int height = int(layout.height);
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::white);
    const bool four = layout.compression == kRle4;
    int x = 0;
    int y = 0;  // from the bottom row
    auto put = [&](unsigned index) {
        if (x < width && y < height) {
            const QRgb c = PaletteColour(bytes, layout, index);
            std::uint8_t* p = image.scanLine(height - 1 - y) + 3 * x;
            p[0] = std::uint8_t(qBlue(c));
            p[1] = std::uint8_t(qGreen(c));
            p[2] = std::uint8_t(qRed(c));
        }
        ++x;
    };
    Reader in(bytes, layout.pixelsAt);
    while (y < height) {
        if (!in.has(2)) return std::nullopt;
        const unsigned count = in.byte();
        const unsigned value = in.byte();
        if (count > 0) {  // a run of one index (RLE4: two alternating)
            for (unsigned i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // jump right and up
            if (!in.has(2)) return std::nullopt;
            x += in.byte();
            y += in.byte();
        } else {  // `value` indexes stored as they are, padded to a 16-bit boundary
            const std::size_t stored = four ? (value + 1) / 2 : value;
            if (!in.has(stored + stored % 2)) return std::nullopt;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = bytes[in.at() + (four ? i / 2 : i)];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte);
            }
            in.skip(stored + stored % 2);
        }
    }
    return image;
}

// A JPEG ends with its end-of-image marker; the markers are walked to find it, skipping each
// segment by its length and each scan's data up to the next marker.
bool JpegComplete(ByteView bytes) {
    Reader in(bytes);
    if (!in.has(2) || in.byte() != 0xff || in.byte() != 0xd8) return false;
    while (true) {
        if (!in.has(2)) return false;
        if (in.byte() != 0xff) continue;  // stray bytes between segments
        std::uint8_t marker = in.byte();
        while (marker == 0xff) {          // fill bytes
            if (!in.has(1)) return false;
            marker = in.byte();
        }
        if (marker == 0xd9) return true;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x00) continue;
        if (!in.has(2)) return false;
        const std::uint16_t length = in.bigEndian16();
        if (length < 2 || !in.skip(length - 2u)) return false;
        if (marker != 0xda) continue;
        // Scan data: 0xff is followed by 0 (a data byte) or a restart marker inside it.
        while (true) {
            if (!in.has(2)) return false;
            if (in.byte() != 0xff) continue;
            const std::size_t markerAt = in.at();
            const std::uint8_t next = in.byte();
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7) || next == 0xff) {
                if (next == 0xff) in = Reader(bytes, markerAt);  // fill byte before a marker
                continue;
            }
            in = Reader(bytes, markerAt - 1);
            break;
        }
    }
}

// A GIF is complete for us once its first image's data has its closing empty block.
bool SkipGifBlocks(Reader& in) {
    while (true) {
        if (!in.has(1)) return false;
        const std::uint8_t size = in.byte();
        if (size == 0) return true;
        if (!in.skip(size)) return false;
    }
}

bool GifComplete(ByteView bytes) {
    Reader in(bytes);
    if (!in.skip(10) || !in.has(3)) return false;
    const std::uint8_t flags = in.byte();
    in.skip(2);
    if ((flags & 0x80) != 0 && !in.skip(3u << ((flags & 7) + 1))) return false;
    while (true) {
        if (!in.has(1)) return false;
        const std::uint8_t introducer = in.byte();
        if (introducer == 0x21) {  // extension: label, then its blocks
            if (!in.skip(1) || !SkipGifBlocks(in)) return false;
        } else if (introducer == 0x2c) {  // image: descriptor, local colours, code size, data
            if (!in.skip(8) || !in.has(1)) return false;
            const std::uint8_t imageFlags = in.byte();
            if ((imageFlags & 0x80) != 0 && !in.skip(3u << ((imageFlags & 7) + 1))) return false;
            return in.skip(1) && SkipGifBlocks(in);
        } else {
            return true;  // the trailer or something the decoder refuses on its own
        }
    }
}

// A picture with an alpha channel laid over white, as viewers show it.
QImage OverWhite(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_BGR888);
    if (out.isNull()) return {};
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* to = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(row[x]);
            auto over = [a](int c) { return std::uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
            to[3 * x] = over(qBlue(row[x]));
            to[3 * x + 1] = over(qGreen(row[x]));
            to[3 * x + 2] = over(qRed(row[x]));
        }
    }
    return out;
}

PictureFile Refused(PictureFileStatus status, QSize size = {}) { return {status, std::nullopt, size}; }

PictureFile Loaded(QImage image) {
    const QSize size = image.size();
    return {PictureFileStatus::Loaded, Picture{std::move(image), {}, {}}, size};
}

}  // namespace

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

PictureFile ReadPictureFile(ByteView bytes) {
    if (bytes.empty()) return Refused(PictureFileStatus::NotAPicture);
    if (IsPictureBytes(bytes)) {
        const QSize size(PictureBytesWidth(bytes), PictureBytesHeight(bytes));
        if (size.isEmpty()) return Refused(PictureFileStatus::NotAPicture);
        if (!PictureSizeAllowed(size.width(), size.height())) return Refused(PictureFileStatus::TooLarge, size);
        return Loaded(PictureBytesToImage(bytes));
    }

    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return Refused(PictureFileStatus::NotAPicture);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const bool bmp = format == "bmp";
    const bool jpeg = format == "jpeg" || format == "jpg";
    const bool gif = format == "gif";
    if (!bmp && !jpeg && !gif) return Refused(PictureFileStatus::NotAPicture);

    std::optional<BmpLayout> layout;
    QSize size = reader.size();
    if (bmp) {
        layout = ReadBmpLayout(bytes);
        if (!layout) return Refused(PictureFileStatus::NotAPicture);
        size = QSize(int(std::min<std::int64_t>(layout->width, std::numeric_limits<int>::max())),
                     int(std::min<std::int64_t>(std::abs(layout->height), std::numeric_limits<int>::max())));
    }
    if (size.width() <= 0 || size.height() <= 0) return Refused(PictureFileStatus::NotAPicture);
    if (!PictureSizeAllowed(size.width(), size.height())) return Refused(PictureFileStatus::TooLarge, size);

    const bool complete = bmp ? BmpPixelsPresent(*layout, bytes.size()) : jpeg ? JpegComplete(bytes) : GifComplete(bytes);
    if (!complete) return Refused(PictureFileStatus::Incomplete, size);
    if (bmp && (layout->compression == kRle8 || layout->compression == kRle4)) {
        if (layout->height < 0 || (layout->compression == kRle8) != (layout->bits == 8) ||
            (layout->compression == kRle4) != (layout->bits == 4)) {
            return Refused(PictureFileStatus::NotAPicture);
        }
        auto image = DecodeRle(bytes, *layout);
        if (!image) return Refused(PictureFileStatus::Incomplete, size);
        return Loaded(std::move(*image));
    }

    // The decoder's own working picture may be 4 bytes a pixel; what passed the limits above
    // must not be refused by the reader's smaller default.
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024) + 1));
    QImage image;
    if (!reader.read(&image) || image.isNull()) return Refused(PictureFileStatus::NotAPicture);
    if (!PictureSizeAllowed(image.width(), image.height())) return Refused(PictureFileStatus::TooLarge, image.size());
    if (image.hasAlphaChannel()) return Loaded(OverWhite(image));
    return Loaded(image.format() == QImage::Format_BGR888 ? std::move(image)
                                                           : image.convertToFormat(QImage::Format_BGR888));
}
