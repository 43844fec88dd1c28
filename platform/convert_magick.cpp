// Picture conversion through Magick++ (ImageMagick 6). Files are read and written here as
// bytes and handed to ImageMagick as in-memory blobs, so that no file name is ever parsed by
// it (names with "[", "%" or ":" would otherwise select frames, formats or sequences).
#include "platform/convert.h"
#include "platform/files.h"

#include <Magick++.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace {

void EnsureMagickInitialized() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

bool ReadBmp(const QString& source, Magick::Image& image) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return false;
    image.quiet(true);  // warnings are not failures; errors still throw
    image.magick("BMP");
    image.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    return image.columns() > 0 && image.rows() > 0;
}

// Through WriteWholeFile, so that LastWriteError tells why a target could not be written.
bool WriteBytes(const QString& target, const void* data, std::size_t size) {
    return WriteWholeFile(target, ByteView(static_cast<const std::uint8_t*>(data), size));
}

enum class Channels { Rgb, Grey };

// Reads `source`, lets `prepare` set the image up for its format, and writes it as `magick`.
// Colour formats keep three channels even for a picture that holds only grey pixels (left to
// itself the library writes those as one-channel JPEG, TIFF and SGI files). `finish` may mend
// the written bytes. No exception leaves this function.
bool Convert(const QString& source, const QString& target, const char* magick,
             const std::function<void(Magick::Image&)>& prepare = {}, Channels channels = Channels::Rgb,
             const std::function<void(unsigned char*, std::size_t)>& finish = {}) {
    try {
        EnsureMagickInitialized();
        Magick::Image image;
        if (!ReadBmp(source, image)) return false;
        image.depth(8);
        if (channels == Channels::Rgb) image.type(Magick::TrueColorType);
        if (prepare) prepare(image);
        Magick::Blob out;
        image.write(&out, magick);
        if (out.length() == 0) return false;
        if (!finish) return WriteBytes(target, out.data(), out.length());
        std::vector<unsigned char> bytes(static_cast<const unsigned char*>(out.data()),
                                         static_cast<const unsigned char*>(out.data()) + out.length());
        finish(bytes.data(), bytes.size());
        return WriteBytes(target, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

// The input smoothing of the reference JPEG encoder: each pixel becomes
// (1 - 8 s) x itself + s x each of its 8 neighbours, with s = factor / 1024.
void ApplyJpegSmoothing(Magick::Image& image, int factor) {
    const double s = factor / 1024.0;
    const std::array<double, 9> kernel{s, s, s, s, 1.0 - 8.0 * s, s, s, s, s};
    image.convolve(3, kernel.data());
}

}  // namespace

ConversionLimits ConverterLimits() {
    EnsureMagickInitialized();
    const auto limit = [](MagickCore::MagickSizeType value) {
        return value > MagickCore::MagickSizeType(INT64_MAX) ? INT64_MAX : std::int64_t(value);
    };
    return {limit(Magick::ResourceLimits::width()), limit(Magick::ResourceLimits::height()),
            limit(Magick::ResourceLimits::area())};
}

bool ConvertBmpToJpeg(const QString& source, const QString& target, bool progressive,
                      int quality, bool optimizeCoding, int smoothing) {
    return Convert(source, target, "JPEG", [&](Magick::Image& image) {
        if (smoothing > 0) ApplyJpegSmoothing(image, std::min(smoothing, 100));
        image.quality(static_cast<size_t>(std::clamp(quality, 1, 100)));
        image.interlaceType(progressive ? Magick::PlaneInterlace : Magick::NoInterlace);
        image.defineValue("jpeg", "optimize-coding", optimizeCoding ? "true" : "false");
    });
}

bool ConvertBmpToTiff(const QString& source, const QString& target, bool compress) {
    return Convert(source, target, "TIFF", [&](Magick::Image& image) {
        image.compressType(compress ? Magick::LZWCompression : Magick::NoCompression);
    });
}

bool ConvertBmpToPng(const QString& source, const QString& target, int bitsPerPixel) {
    const char* magick = nullptr;
    switch (bitsPerPixel) {
    case 8: magick = "PNG8"; break;
    case 24: magick = "PNG24"; break;
    case 32: magick = "PNG32"; break;
    case 48: magick = "PNG48"; break;
    case 64: magick = "PNG64"; break;
    default: return false;
    }
    return Convert(source, target, magick);
}

bool ConvertBmpToPpm(const QString& source, const QString& target, bool binary) {
    return Convert(source, target, "PPM", [&](Magick::Image& image) {
        // ImageMagick writes the plain (text) netpbm forms when asked for no compression.
        image.compressType(binary ? Magick::UndefinedCompression : Magick::NoCompression);
    });
}

bool ConvertBmpToPgm(const QString& source, const QString& target, bool binary) {
    return Convert(
        source, target, "PGM",
        [&](Magick::Image& image) {
            image.compressType(binary ? Magick::UndefinedCompression : Magick::NoCompression);
        },
        Channels::Grey);
}

bool ConvertBmpToPbm(const QString& source, const QString& target) {
    // ImageMagick's own way to one bit dithers, and its PBM writer alone takes about half a
    // second for a full screen even on a thresholded picture. The grey level (the same as in
    // PGM) thresholded at half intensity and packed here takes a tenth of that and keeps text
    // sharp.
    try {
        EnsureMagickInitialized();
        Magick::Image image;
        if (!ReadBmp(source, image)) return false;
        image.type(Magick::GrayscaleType);
        const std::size_t width = image.columns();
        const std::size_t height = image.rows();
        std::vector<unsigned char> grey(width * height);
        image.write(0, 0, width, height, "R", Magick::CharPixel, grey.data());
        QByteArray pbm = QByteArray("P4\n") + QByteArray::number(qulonglong(width)) + ' ' +
                         QByteArray::number(qulonglong(height)) + '\n';
        const std::size_t header = static_cast<std::size_t>(pbm.size());
        const std::size_t rowBytes = (width + 7) / 8;
        pbm.resize(static_cast<qsizetype>(header + rowBytes * height), '\0');
        auto* out = reinterpret_cast<unsigned char*>(pbm.data()) + header;
        for (std::size_t y = 0; y < height; ++y) {
            const unsigned char* row = grey.data() + y * width;
            for (std::size_t x = 0; x < width; ++x) {
                if (row[x] < 128) out[y * rowBytes + x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
            }
        }
        return WriteBytes(target, pbm.constData(), static_cast<std::size_t>(pbm.size()));
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

bool ConvertBmpToPcx(const QString& source, const QString& target) {
    return Convert(source, target, "PCX");
}

namespace {

// Where the rowBytes field of the first DirectBitsRect lies, found by walking the opcodes that
// the library writes before it; 0 when something else comes first.
std::size_t PictRowBytesAt(const unsigned char* bytes, std::size_t size) {
    const auto word = [bytes](std::size_t at) { return std::size_t(bytes[at]) << 8 | bytes[at + 1]; };
    std::size_t at = 512 + 2 + 8;  // file header, picture size, frame
    while (at + 2 <= size) {
        const std::size_t opcode = word(at);
        at += 2;
        std::size_t data = 0;
        switch (opcode) {
        case 0x009A: return at + 4 + 2 <= size ? at + 4 : 0;  // DirectBitsRect: baseAddr, then rowBytes
        case 0x0000:                                         // NOP
        case 0x001E: data = 0; break;                        // DefHilite
        case 0x0011:                                         // version
        case 0x00A0: data = 2; break;                        // short comment
        case 0x0C00: data = 24; break;                       // header
        case 0x0001:                                         // clip region: its size counts itself
            if (at + 2 > size) return 0;
            data = word(at);
            break;
        case 0x00A1:  // long comment: kind, size, data
            if (at + 4 > size) return 0;
            data = 4 + word(at + 2);
            break;
        default: return 0;
        }
        at += data + (data & 1);  // opcode data keeps to even offsets
    }
    return 0;
}

}  // namespace

bool ConvertBmpToPics(const QString& source, const QString& target) {
    // Readers take the resolution for the picture's physical size: the usual 72 dpi rather than
    // the 0 that a BMP without one gives. The library leaves the picture size field (the low
    // 16 bits of the length after the 512-byte file header) at a stale value; it is set here.
    // Rows of fewer than 8 bytes (a picture one pixel wide) count as stored unpacked, yet the
    // library packs them like any other: a row width of 8 bytes makes readers unpack them.
    return Convert(
        source, target, "PICT",
        [](Magick::Image& image) {
            image.resolutionUnits(Magick::PixelsPerInchResolution);
            image.density(Magick::Geometry(72, 72));
        },
        Channels::Rgb,
        [](unsigned char* bytes, std::size_t size) {
            constexpr std::size_t kFileHeader = 512;
            if (size < kFileHeader + 2) return;
            const std::size_t picture = (size - kFileHeader) & 0xFFFFu;
            bytes[kFileHeader] = static_cast<unsigned char>(picture >> 8);
            bytes[kFileHeader + 1] = static_cast<unsigned char>(picture & 0xFFu);
            const std::size_t rowBytesAt = PictRowBytesAt(bytes, size);
            if (rowBytesAt != 0 && ((bytes[rowBytesAt] & 0x3Fu) << 8 | bytes[rowBytesAt + 1]) < 8) {
                bytes[rowBytesAt] &= 0xC0u;  // the flag bits stay
                bytes[rowBytesAt + 1] = 8;
            }
        });
}

bool ConvertBmpToSgi(const QString& source, const QString& target) {
    return Convert(source, target, "SGI");
}
