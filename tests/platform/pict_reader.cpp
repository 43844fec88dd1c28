/*
 * Turns a PICT byte vector into a frame-sized RGB PictImage. ReadPict skips the 512-byte header,
 * reads the size and frame and checks the version opcodes, then walks the opcodes. It steps over
 * the few it ignores and hands each pixel-map opcode to ReadPixMapOpcode. That function parses the
 * map header and palette, then calls ReadPixelData to unpack rows and paint them into the image.
 * Every read goes through Stream, whose ok flag once false stays false, so a run of fields can be
 * read and checked once. Errors go through Fail, and an image is returned only at the end opcode
 * after at least one pixel map.
 */
#include "pict_reader.h"

#include <array>

namespace {

// Skipped without being read.
constexpr std::size_t kFileHeaderSize = 512;

// Edges exactly as read; width and height may come out zero or negative, and callers check.
struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Big-endian reads that turn every overrun into a failure instead of reading past the end.
class Stream {
public:
    // Keeps a reference, so the vector must outlive the Stream.
    explicit Stream(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    // Seeking to exactly the end is allowed; beyond it the position stays put and ok_ turns false.
    void seek(std::size_t pos) { pos <= bytes_.size() ? void(pos_ = pos) : void(ok_ = false); }
    // Past the end this returns 0 and marks the stream failed; nothing sets ok_ back to true.
    std::uint8_t u8() {
        if (pos_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() << 8 | u8()); }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) << 16 | u16(); }
    // Signed 16.16 fixed point: 0x00480000 gives 72.0.
    double fixed() { return static_cast<std::int32_t>(u32()) / 65536.0; }
    void skip(std::size_t n) { seek(pos_ + n); }
    Rect rect() {
        Rect r;
        r.top = s16();
        r.left = s16();
        r.bottom = s16();
        r.right = s16();
        return r;
    }
    // Written as n > size - pos_ so it cannot overflow; pos_ never exceeds the size. On failure it
    // returns an empty vector and leaves pos_ alone.
    std::vector<std::uint8_t> take(std::size_t n) {
        if (n > bytes_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// PackBits: a flag byte n >= 0 copies n + 1 literal bytes, n in -127..-1 repeats the next byte
// 1 - n times, -128 is skipped.
bool UnpackBits(const std::vector<std::uint8_t>& in, std::size_t expected,
                std::vector<std::uint8_t>& out) {
    // Example: {0x02, a, b, c} gives a b c, and {0xFE, x} (n = -2) gives x x x. A run cut short
    // returns false. Output longer than `expected` is accepted.
    out.clear();
    std::size_t i = 0;
    while (i < in.size()) {
        const auto n = static_cast<std::int8_t>(in[i++]);
        if (n >= 0) {
            const std::size_t count = static_cast<std::size_t>(n) + 1;
            if (i + count > in.size()) return false;
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(i + count));
            i += count;
        } else if (n != -128) {
            if (i >= in.size()) return false;
            out.insert(out.end(), static_cast<std::size_t>(1 - n), in[i++]);
        }
    }
    return out.size() >= expected;
}

// The pixelSize and cmpCount defaults serve plain bitmaps, whose headers lack those fields.
struct PixMap {
    Rect bounds;
    int rowBytes = 0;
    int packType = 0;
    int pixelSize = 1;
    int cmpCount = 1;
    double hRes = 0, vRes = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
};

// Returns false so callers can write `return Fail(...)`; `error` may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Reads the rows of one pixel map opcode and paints them into `image` (whose origin is `frame`).
bool ReadPixelData(Stream& s, const PixMap& pm, const Rect& dst, const Rect& frame,
                   PictImage& image, std::string* error) {
    const int width = pm.bounds.width();
    const int height = pm.bounds.height();
    if (width <= 0 || height <= 0) return Fail(error, "empty pixel map");
    // Only one-to-one copies: the destination must match the map's size exactly.
    if (dst.width() != width || dst.height() != height) return Fail(error, "scaled copy");
    // Bytes of one unpacked row.
    std::size_t unpacked = static_cast<std::size_t>(pm.rowBytes);
    // Planar 32-bit rows hold one plane per component: width 10 with 4 components needs 40 bytes.
    // Below, packType 2 keeps 3 bytes per pixel.
    if (pm.pixelSize == 32 && pm.packType == 4) unpacked = static_cast<std::size_t>(width) * pm.cmpCount;
    if (pm.pixelSize == 32 && pm.packType == 2) unpacked = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> row;
    for (int y = 0; y < height; ++y) {
        // These rows are stored raw. All others carry a byte count first, two bytes wide when
        // rowBytes exceeds 250 and one byte otherwise.
        if (pm.rowBytes < 8 || pm.packType == 1 || pm.packType == 2) {
            row = s.take(unpacked);
        } else {
            const std::size_t count = pm.rowBytes > 250 ? s.u16() : s.u8();
            const auto packed = s.take(count);
            if (!s.ok() || !UnpackBits(packed, unpacked, row)) return Fail(error, "bad PackBits row");
        }
        // Also catches take's empty result on an overrun.
        if (!s.ok() || row.size() < unpacked) return Fail(error, "truncated pixel data");
        // Frame top 10 and destination top 12 put source row 0 on image row 2.
        const int iy = dst.top - frame.top + y;
        for (int x = 0; x < width; ++x) {
            std::array<std::uint8_t, 3> rgb{};
            if (pm.pixelSize == 32 && pm.packType == 4) {
                const std::size_t plane = pm.cmpCount == 4 ? 1 : 0;  // alpha plane first
                // Component c of pixel x sits at (plane + c) * width + x.
                for (std::size_t c = 0; c < 3; ++c) rgb[c] = row[(plane + c) * width + x];
            } else if (pm.pixelSize == 32 && pm.packType == 2) {
                for (std::size_t c = 0; c < 3; ++c) rgb[c] = row[3 * x + c];
            } else if (pm.pixelSize == 32) {
                // Chunky 32-bit pixels: 4 bytes each, with the first skipped and the next three
                // taken as red, green, blue.
                for (std::size_t c = 0; c < 3; ++c) rgb[c] = row[4 * x + 1 + c];
            } else if (pm.pixelSize <= 8) {
                // Pixels are packed from the high bit. With pixelSize 2 and x 5: bit 10, byte 1,
                // shift 8 - 2 - 2 = 4, mask 3.
                const int bit = x * pm.pixelSize;
                const int shift = 8 - pm.pixelSize - bit % 8;
                const int index = (row[bit / 8] >> shift) & ((1 << pm.pixelSize) - 1);
                if (static_cast<std::size_t>(index) >= pm.palette.size()) return Fail(error, "index outside palette");
                rgb = pm.palette[index];
            } else {
                // Only 32-bit and up-to-8-bit pixels are painted; any other size, 16 included,
                // ends the read here.
                return Fail(error, "unsupported pixel size " + std::to_string(pm.pixelSize));
            }
            const int ix = dst.left - frame.left + x;
            // Pixels falling outside the frame are dropped without error.
            if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
            // Image 20 wide, ix 3, iy 2: byte (2 * 20 + 3) * 3 = 129.
            auto* out = &image.rgb[(static_cast<std::size_t>(iy) * image.width + ix) * 3];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
    }
    return true;
}

bool ReadPixMapOpcode(Stream& s, std::uint16_t op, const Rect& frame, PictImage& image,
                      std::string* error) {
    // The direct opcodes carry a base address and no palette; 0x0099 and 0x009B add a mask region
    // after the transfer mode.
    const bool direct = op == 0x009A || op == 0x009B;
    const bool withRegion = op == 0x0099 || op == 0x009B;
    if (direct) s.skip(4);  // baseAddr
    PixMap pm;
    const std::uint16_t rowBytes = s.u16();
    // The high bit selects a full pixel map header; the low 14 bits are the row bytes.
    const bool isPixMap = (rowBytes & 0x8000) != 0;
    pm.rowBytes = rowBytes & 0x3FFF;
    pm.bounds = s.rect();
    if (isPixMap) {
        s.skip(2);  // pmVersion
        pm.packType = s.u16();
        s.skip(4);  // packSize
        pm.hRes = s.fixed();
        pm.vRes = s.fixed();
        s.skip(2);  // pixelType
        pm.pixelSize = s.u16();
        pm.cmpCount = s.u16();
        s.skip(2 + 4 + 4 + 4);  // cmpSize, planeBytes, pmTable, pmReserved
    }
    if (!direct) {
        if (isPixMap) {
            s.skip(4);  // ctSeed
            const std::uint16_t flags = s.u16();
            const int size = s.u16();
            // `size` is the last index, so the palette holds size + 1 entries.
            pm.palette.assign(static_cast<std::size_t>(size) + 1, {});
            for (int i = 0; i <= size && s.ok(); ++i) {
                const std::uint16_t value = s.u16();
                // With the high bit of `flags` set, entries are taken in order; otherwise each
                // entry names its own slot, and slots out of range are ignored.
                const std::size_t at = (flags & 0x8000) ? static_cast<std::size_t>(i) : value;
                std::array<std::uint8_t, 3> rgb{};
                // Each 16-bit component keeps its high byte: 0xFFFF becomes 255.
                for (auto& c : rgb) c = static_cast<std::uint8_t>(s.u16() >> 8);
                if (at < pm.palette.size()) pm.palette[at] = rgb;
            }
        } else {
            pm.palette = {{255, 255, 255}, {0, 0, 0}};  // a bitmap: 0 white, 1 black
        }
    }
    // Read only to move past it; the destination alone places the pixels.
    s.rect();  // source rectangle
    const Rect dst = s.rect();
    s.skip(2);  // transfer mode
    if (withRegion) {
        const std::uint16_t size = s.u16();
        // The size counts its own 2 bytes, so anything under 2 cannot be skipped.
        if (size < 2) return Fail(error, "bad mask region");
        s.skip(size - 2u);
    }
    // One check covers every header read above.
    if (!s.ok()) return Fail(error, "truncated pixel map header");
    if (direct && pm.pixelSize != 32 && pm.pixelSize != 16) return Fail(error, "bad direct pixel size");
    // Only the first pixel map fills these; later maps leave them alone.
    if (image.components == 0) {
        image.components = isPixMap ? pm.cmpCount : 1;
        image.pixMapHRes = pm.hRes;
        image.pixMapVRes = pm.vRes;
    }
    return ReadPixelData(s, pm, dst, frame, image, error);
}

}  // namespace

std::optional<PictImage> ReadPict(const std::vector<std::uint8_t>& file, std::string* error) {
    Stream s(file);
    s.seek(kFileHeaderSize);
    PictImage image;
    image.pictureSize = s.u16();  // only the low 16 bits of the length; reported, not checked
    const Rect frame = s.rect();
    // `||` stops early, so the second word is read only when the first matches.
    if (s.u16() != 0x0011 || s.u16() != 0x02FF) {
        Fail(error, "not a version 2 picture");
        return std::nullopt;
    }
    if (frame.width() <= 0 || frame.height() <= 0 || frame.width() > 32767) {
        Fail(error, "bad frame");
        return std::nullopt;
    }
    image.width = frame.width();
    image.height = frame.height();
    // Zero-filled, so pixels that no map paints stay black.
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
    bool painted = false;
    // Once a read overruns, the loop ends with "truncated picture".
    while (s.ok()) {
        // Alignment is counted from the end of the file header: position 517 is offset 5, so one
        // byte is skipped.
        if ((s.pos() - kFileHeaderSize) % 2) s.skip(1);  // opcodes start on even offsets
        const std::uint16_t op = s.u16();
        switch (op) {
        case 0x0000: break;                            // NOP
        case 0x001E: break;                            // DefHilite
        case 0x0C00:                                   // header
            s.skip(4);  // version, reserved
            image.headerHRes = s.fixed();
            image.headerVRes = s.fixed();
            s.skip(12);  // source rectangle, reserved
            break;
        case 0x00A0: s.skip(2); break;                 // short comment
        // Skips the 2-byte kind, then as many bytes as the length word says.
        case 0x00A1: s.skip(2); s.skip(s.u16()); break;  // long comment
        case 0x0001: {                                 // clip region
            const std::uint16_t size = s.u16();
            if (size < 2) {
                Fail(error, "bad clip region");
                return std::nullopt;
            }
            s.skip(size - 2u);
            break;
        }
        case 0x0098:
        case 0x0099:
        case 0x009A:
        case 0x009B:
            // Several maps paint in order, and later ones overwrite earlier pixels.
            if (!ReadPixMapOpcode(s, op, frame, image, error)) return std::nullopt;
            painted = true;
            break;
        case 0x00FF:
            if (!painted) {
                Fail(error, "no pixel map");
                return std::nullopt;
            }
            // Bytes after the end opcode are never looked at.
            return image;
        default:
            // Nothing tells this loop how long an unlisted opcode is, so it cannot step over one.
            Fail(error, "unsupported opcode " + std::to_string(op));
            return std::nullopt;
        }
    }
    Fail(error, "truncated picture");
    return std::nullopt;
}
