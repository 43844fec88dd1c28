// Each converter writes one varied picture; independent readers (netpbm, or our own PICT reader)
// read the files back.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pict_reader.h"
#include "platform/convert.h"
#include "support/test_util.h"

namespace {

constexpr int kWidth = 173;  // odd, so BMP rows carry padding
constexpr int kHeight = 61;

// One picture held as three bytes per pixel (R, G, B), row after row from the top. The px vector
// must hold exactly width * height * 3 bytes, because at() does no bounds check.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> px;  // top-down RGB
    // The offset is (y * width + x) * 3, widened to size_t before multiplying. For example, x = 1,
    // y = 1 at width 173 gives byte 522.
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Gradients, noise, a flat mid-grey block and pure colours.
RgbPicture MakeTestPicture() {
    RgbPicture p{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 3)};
    // The noise buffer has the same size as the picture, so a pixel's own offset also indexes its
    // noise bytes.
    const auto noise = PseudoRandomBytes(p.px.size(), 7);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            auto* o = &p.px[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            if (x < 80) {
                // Red rises from 0 at x = 0 to 255 at x = 79, and green from 0 on row 0 to 255 on
                // row 60. Blue is (x + 2y) masked to a byte, and it peaks at 79 + 120 = 199, so it
                // never wraps here.
                o[0] = static_cast<std::uint8_t>(x * 255 / 79);
                o[1] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1));
                o[2] = static_cast<std::uint8_t>((x + 2 * y) & 0xFF);
            } else if (x < 120) {
                const auto* n = &noise[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                o[0] = n[0], o[1] = n[1], o[2] = n[2];
            } else if (y < 30) {
                o[0] = o[1] = o[2] = 128;  // flat grey: a dither would break it up
            } else {
                static const std::uint8_t pure[6][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},
                                                        {0, 255, 0},   {0, 0, 255},     {255, 255, 0}};
                // The colours run in bands 9 pixels wide, cycling through six colours. x =
                // 120..128 is black and x = 129..137 is white, and so on, up to yellow from x =
                // 165 to the last column, 172, which is 8 pixels wide.
                const auto* c = pure[((x - 120) / 9) % 6];
                o[0] = c[0], o[1] = c[1], o[2] = c[2];
            }
        }
    }
    return p;
}

// Builds a 24-bit bottom-up BMP in memory: a 14-byte file header, then a 40-byte info header, then
// the rows. Every output file in these tests starts from this buffer.
QByteArray BmpFile(const RgbPicture& p) {
    // Each row is padded to a multiple of 4 bytes. For example, a width of 173 needs 519 bytes,
    // which rounds up to 520, so each row gets one padding byte.
    const int stride = (3 * p.width + 3) / 4 * 4;
    // The buffer starts zero-filled. That way the padding bytes and the header fields that are
    // never set (compression 0, resolution, palette counts) stay zero.
    QByteArray b(54 + stride * p.height, '\0');
    // Stores v little-endian, least significant byte first, as BMP requires.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // The header fields are: total file size at offset 2, pixel data offset at 10, info header
    // size at 14, width at 18 and height at 22. A positive height marks the rows as stored
    // bottom-up.
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(p.width));
    put32(22, static_cast<std::uint32_t>(p.height));
    // One plane and 24 bits per pixel. Offset 34 then carries the raster size, stride times
    // height.
    b[26] = 1, b[28] = 24;
    put32(34, static_cast<std::uint32_t>(stride * p.height));
    for (int y = 0; y < p.height; ++y) {
        // Picture row y goes to file row height - 1 - y, because a positive BMP height means the
        // bottom row is stored first.
        char* row = b.data() + 54 + (p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            const auto* c = p.at(x, y);
            // BMP pixels are stored blue, green, red, so the channels are reversed here.
            row[3 * x] = static_cast<char>(c[2]);
            row[3 * x + 1] = static_cast<char>(c[1]);
            row[3 * x + 2] = static_cast<char>(c[0]);
        }
    }
    return b;
}

bool WriteBmpFile(const QString& path, const RgbPicture& p) {
    QFile file(path);
    // Returns true only when the file opens and the whole buffer is written.
    return file.open(QIODevice::WriteOnly) && file.write(BmpFile(p)) == BmpFile(p).size();
}

std::vector<std::uint8_t> ReadBytes(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty vector. Callers then fail their size checks instead of
    // reading out of range.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// A netpbm tool's standard output for `file`; empty when it failed.
QByteArray RunReader(const QString& program, const QString& file) {
    QProcess proc;
    proc.start(program, {file});
    // Waits at most 30 seconds. A timeout, a crash or a nonzero exit code records a non-fatal
    // failure with the tool's stderr and returns empty bytes, which ParsePnm rejects because they
    // are shorter than 3.
    if (!proc.waitForFinished(30000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << proc.readAllStandardError().toStdString();
        return {};
    }
    return proc.readAllStandardOutput();
}

// Raw PBM (P4), PGM (P5) and PPM (P6) as written by the netpbm tools; samples of 8 bits.
struct Pnm {
    char kind = 0;
    // maxval starts at 1 because P4 has no maxval field and is never assigned one.
    int width = 0, height = 0, maxval = 1;
    std::vector<std::uint8_t> samples;  // one per pixel (P4, P5) or three (P6); P4 gives 1 = black
};

std::optional<Pnm> ParsePnm(const QByteArray& bytes) {
    Pnm p;
    int pos = 0;
    // Skips whitespace and '#' comments up to the end of the line, then reads decimal digits. It
    // returns -1 when no digit follows, so a missing width or height fails the positive-size
    // check.
    auto token = [&]() -> long {
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        long v = 0;
        bool any = false;
        while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) {
            v = v * 10 + (bytes[pos++] - '0');
            any = true;
        }
        return any ? v : -1;
    };
    if (bytes.size() < 3 || bytes[0] != 'P') return std::nullopt;
    p.kind = bytes[1];
    pos = 2;
    p.width = static_cast<int>(token());
    p.height = static_cast<int>(token());
    if (p.kind != '4') p.maxval = static_cast<int>(token());
    // Only 8-bit samples are accepted: maxval must be 255 for P5 and P6, and it stays 1 for P4.
    if (p.width <= 0 || p.height <= 0 || p.maxval != (p.kind == '4' ? 1 : 255)) return std::nullopt;
    // Exactly one whitespace byte separates the header from the raster. Skipping more would
    // swallow raster bytes whose values happen to be whitespace characters.
    ++pos;  // the single whitespace before the raster
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    if (p.kind == '4') {
        // P4 packs 8 pixels per byte, with the most significant bit first, and pads each row to
        // whole bytes. For example, width 173 gives 22 bytes per row, with the last 3 bits unused.
        const int rowBytes = (p.width + 7) / 8;
        if (bytes.size() - pos < rowBytes * p.height) return std::nullopt;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.samples.push_back((static_cast<std::uint8_t>(bytes[pos + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1);
        return p;
    }
    const std::size_t need = n * (p.kind == '6' ? 3 : 1);
    // Every kind other than P4, P5 and P6 is rejected, including the plain ASCII forms. The need
    // value computed above is only used after this check.
    if (p.kind != '5' && p.kind != '6') return std::nullopt;
    if (static_cast<std::size_t>(bytes.size() - pos) < need) return std::nullopt;
    // Copies the raster as it is: one byte per sample, three per pixel for P6.
    p.samples.assign(bytes.begin() + pos, bytes.begin() + pos + static_cast<int>(need));
    return p;
}

// Rec. 709 luma of gamma-encoded values, as the grey conversion uses.
double Luma(const std::uint8_t* c) { return 0.212656 * c[0] + 0.715158 * c[1] + 0.072186 * c[2]; }

// SetUp writes the test picture to temp.bmp in the scratch directory. Every test converts from
// that source_ path and writes its outputs through dir_.file().
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture_ = MakeTestPicture();
        source_ = dir_.file("temp.bmp");
        QFile f(source_);
        // An ASSERT failing in SetUp ends the test before its body runs.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BmpFile(picture_));
    }

    // Compares every sample byte against the source picture. This is only valid for a full-size
    // P6, because ParsePnm then guarantees samples holds width * height * 3 bytes. Mismatches are
    // counted, so a bad file produces one failure rather than thousands.
    void ExpectSameColours(const Pnm& pnm) {
        ASSERT_EQ(pnm.kind, '6');
        ASSERT_EQ(pnm.width, kWidth);
        ASSERT_EQ(pnm.height, kHeight);
        int mismatches = 0;
        for (std::size_t i = 0; i < picture_.px.size(); ++i) mismatches += pnm.samples[i] != picture_.px[i];
        EXPECT_EQ(mismatches, 0);
    }

    ScratchDir dir_;
    RgbPicture picture_;
    QString source_;
};

// Each case pairs a converter with the netpbm tool that reads its format. Every reader must give
// back a PPM that matches the source byte for byte.
TEST_F(ConvertTest, LosslessColourFormatsReadBackPixelExact) {
    struct Case {
        const char* name;
        std::function<bool(const QString&, const QString&)> convert;
        const char* reader;
    };
    const std::vector<Case> cases = {
        {"shot.tiff", [](auto& s, auto& t) { return ConvertBmpToTiff(s, t, false); }, "tifftopnm"},
        {"lzw.tiff", [](auto& s, auto& t) { return ConvertBmpToTiff(s, t, true); }, "tifftopnm"},
        {"shot.png", [](auto& s, auto& t) { return ConvertBmpToPng(s, t, 24); }, "pngtopnm"},
        {"shot.ppm", [](auto& s, auto& t) { return ConvertBmpToPpm(s, t, true); }, "pamtopnm"},
        {"plain.ppm", [](auto& s, auto& t) { return ConvertBmpToPpm(s, t, false); }, "pamtopnm"},
        {"shot.pcx", [](auto& s, auto& t) { return ConvertBmpToPcx(s, t); }, "pcxtoppm"},
        {"shot.sgi", [](auto& s, auto& t) { return ConvertBmpToSgi(s, t); }, "sgitopnm"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the case in any failure. An ASSERT inside the loop still ends the
        // whole test at the first failing case.
        SCOPED_TRACE(c.name);
        const QString target = dir_.file(c.name);
        ASSERT_TRUE(c.convert(source_, target));
        const auto pnm = ParsePnm(RunReader(c.reader, target));
        ASSERT_TRUE(pnm.has_value());
        ExpectSameColours(*pnm);
    }
}

// Checks the file's own magic number first. It then checks that netpbm's pamfile reports the
// expected size, "173 by 61".
TEST_F(ConvertTest, NetpbmFilesHaveTheRequestedForm) {
    struct Case {
        const char* name;
        std::function<bool(const QString&, const QString&)> convert;
        const char* magic;
    };
    const std::vector<Case> cases = {
        {"raw.ppm", [](auto& s, auto& t) { return ConvertBmpToPpm(s, t, true); }, "P6"},
        {"plain.ppm", [](auto& s, auto& t) { return ConvertBmpToPpm(s, t, false); }, "P3"},
        {"raw.pgm", [](auto& s, auto& t) { return ConvertBmpToPgm(s, t, true); }, "P5"},
        {"plain.pgm", [](auto& s, auto& t) { return ConvertBmpToPgm(s, t, false); }, "P2"},
        {"shot.pbm", [](auto& s, auto& t) { return ConvertBmpToPbm(s, t); }, "P4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir_.file(c.name);
        ASSERT_TRUE(c.convert(source_, target));
        const auto bytes = ReadBytes(target);
        // The length is checked before the first two bytes are read as the magic number.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.magic);
        // pamfile describes what netpbm itself makes of the file.
        const QByteArray info = RunReader("pamfile", target);
        EXPECT_TRUE(info.contains(QByteArray::number(kWidth) + " by " + QByteArray::number(kHeight))) << info.toStdString();
    }
}

TEST_F(ConvertTest, PgmHoldsTheLumaOfEachPixel) {
    // Both the raw and the plain PGM are run through pamtopnm, which gives raw P5 output that
    // ParsePnm can read.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const QString target = dir_.file(binary ? "raw.pgm" : "plain.pgm");
        ASSERT_TRUE(ConvertBmpToPgm(source_, target, binary));
        const auto pnm = ParsePnm(RunReader("pamtopnm", target));
        ASSERT_TRUE(pnm.has_value());
        ASSERT_EQ(pnm->kind, '5');
        ASSERT_EQ(pnm->width, kWidth);
        double worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                worst = std::max(worst, std::abs(pnm->samples[y * kWidth + x] - Luma(picture_.at(x, y))));
        EXPECT_LE(worst, 1.0);
    }
}

// A sample of 1 means black. A pixel should be black when its luma is below 127.5, and should
// never be dithered.
TEST_F(ConvertTest, PbmIsTheThresholdedLumaWithoutDither) {
    const QString target = dir_.file("shot.pbm");
    ASSERT_TRUE(ConvertBmpToPbm(source_, target));
    const auto pnm = ParsePnm(RunReader("pamtopnm", target));
    ASSERT_TRUE(pnm.has_value());
    ASSERT_EQ(pnm->kind, '4');
    ASSERT_EQ(pnm->width, kWidth);
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double luma = Luma(picture_.at(x, y));
            // The flat grey block, with luma 128.0, lies only 0.5 above the threshold. It is
            // skipped here, so the loop below checks it on its own.
            if (std::abs(luma - 127.5) < 1.0) continue;  // too close to call
            const int black = luma < 127.5 ? 1 : 0;
            mismatches += pnm->samples[y * kWidth + x] != black;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The flat grey block (luma 128) is one colour: white.
    for (int y = 0; y < 30; ++y)
        for (int x = 120; x < kWidth; ++x) ASSERT_EQ(pnm->samples[y * kWidth + x], 0) << x << "," << y;
}

// A PNG begins with an 8-byte signature, then a 4-byte chunk length, then "IHDR" at bytes 12 to
// 15. Width and height follow at 16 to 23, then bit depth at 24 and colour type at 25. The header
// ends at byte 33, counting 13 data bytes and a 4-byte CRC.
TEST_F(ConvertTest, PngIsTwentyFourBitColour) {
    const QString target = dir_.file("shot.png");
    ASSERT_TRUE(ConvertBmpToPng(source_, target, 24));
    const auto bytes = ReadBytes(target);
    ASSERT_GE(bytes.size(), 33u);
    ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type (RGB)";
    // Even a picture with few colours stays 24-bit instead of becoming a palette or grey PNG.
    RgbPicture grey{2, 2, std::vector<std::uint8_t>(12, 90)};
    QFile f(dir_.file("grey.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BmpFile(grey));
    // Closed so the data is flushed before the converter reads the file.
    f.close();
    ASSERT_TRUE(ConvertBmpToPng(dir_.file("grey.bmp"), dir_.file("grey.png"), 24));
    const auto small = ReadBytes(dir_.file("grey.png"));
    ASSERT_GE(small.size(), 33u);
    EXPECT_EQ(small[24], 8);
    EXPECT_EQ(small[25], 2);
}

// The luminance quantisation table of the reference JPEG encoder at quality 75, in the
// zig-zag order of the file.
std::array<int, 64> ExpectedLumaTableAt75() {
    // Rows are in natural order, left to right and top to bottom.
    static const int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // zigzag[i] is the natural-order index of the i-th value stored in the file.
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::array<int, 64> out{};
    // Quality 75 scales by 50 percent, with rounding, clamped to 1..255. For example, 16 becomes
    // (800 + 50) / 100 = 8, and 11 becomes 600 / 100 = 6.
    for (int i = 0; i < 64; ++i) out[i] = std::clamp((base[zigzag[i]] * 50 + 50) / 100, 1, 255);
    return out;
}

// frameMarkers lists every start-of-frame marker found. lumaTable holds the 8-bit quantisation
// table with id 0, in file order.
struct JpegMarkers {
    std::vector<int> frameMarkers;  // SOFn
    std::optional<std::array<int, 64>> lumaTable;
};

// Starts after the 2-byte start marker and walks the segments. Each segment is 0xFF, a marker
// byte, then a big-endian length that counts itself but not the marker. The walk stops at the
// first byte that is not 0xFF, at start of scan, or when fewer than 4 bytes remain.
JpegMarkers ScanJpeg(const std::vector<std::uint8_t>& b) {
    JpegMarkers m;
    std::size_t i = 2;
    while (i + 4 <= b.size() && b[i] == 0xFF) {
        const int marker = b[i + 1];
        const std::size_t len = static_cast<std::size_t>(b[i + 2] << 8 | b[i + 3]);
        // 0xC4, 0xC8 and 0xCC share the 0xC0 to 0xCF range but are not frame headers.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            m.frameMarkers.push_back(marker);
        if (marker == 0xDB) {
            std::size_t p = i + 4;
            // One quantisation segment can hold several tables. Each has a byte holding precision
            // and id, then 64 or 128 bytes. The p + 65 bound keeps an 8-bit table inside the
            // buffer.
            while (p < i + 2 + len && p + 65 <= b.size()) {
                const int id = b[p] & 0x0F;
                const bool wide = (b[p] >> 4) != 0;
                // Only the 8-bit table with id 0 is kept. If several appear, the last one wins.
                if (id == 0 && !wide) {
                    std::array<int, 64> t{};
                    for (int k = 0; k < 64; ++k) t[k] = b[p + 1 + k];
                    m.lumaTable = t;
                }
                p += 1 + (wide ? 128 : 64);
            }
        }
        if (marker == 0xDA) break;  // scan data follows
        // Moves past the marker's 2 bytes plus the length, which already includes the length field
        // itself.
        i += 2 + len;
    }
    return m;
}

// A baseline file must carry exactly one SOF0 (0xC0) and a progressive file exactly one SOF2
// (0xC2). Both must use the quality-75 luma table.
TEST_F(ConvertTest, JpegUsesQualityAndFrameKind) {
    struct Case {
        bool progressive;
        int frameMarker;
    };
    for (const Case c : {Case{false, 0xC0}, Case{true, 0xC2}}) {
        SCOPED_TRACE(c.progressive);
        const QString target = dir_.file(c.progressive ? "p.jpg" : "b.jpg");
        ASSERT_TRUE(ConvertBmpToJpeg(source_, target, c.progressive, 75, true, 0));
        const auto markers = ScanJpeg(ReadBytes(target));
        EXPECT_EQ(markers.frameMarkers, std::vector<int>{c.frameMarker});
        ASSERT_TRUE(markers.lumaTable.has_value());
        EXPECT_EQ(*markers.lumaTable, ExpectedLumaTableAt75());

        const auto pnm = ParsePnm(RunReader("jpegtopnm", target));
        ASSERT_TRUE(pnm.has_value());
        ASSERT_EQ(pnm->kind, '6');
        ASSERT_EQ(pnm->width, kWidth);
        ASSERT_EQ(pnm->height, kHeight);
        // The gradient part survives closely; lossy, so compared by mean error.
        double error = 0;
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < 72; ++x, ++count)
                for (int k = 0; k < 3; ++k)
                    error += std::abs(pnm->samples[(y * kWidth + x) * 3 + k] - picture_.at(x, y)[k]);
        // count counts pixels, so 3 * count is the number of samples. The mean absolute error must
        // stay under 4 levels.
        EXPECT_LT(error / (3.0 * count), 4.0);
    }
}

TEST_F(ConvertTest, JpegSmoothingSoftensNoise) {
    // The last argument of ConvertBmpToJpeg is the smoothing level. Quality 95 keeps quantisation
    // from hiding the effect.
    auto noiseEnergy = [&](int smoothing) {
        const QString target = dir_.file(QString("s%1.jpg").arg(smoothing));
        EXPECT_TRUE(ConvertBmpToJpeg(source_, target, false, 95, true, smoothing));
        const auto pnm = ParsePnm(RunReader("jpegtopnm", target));
        EXPECT_TRUE(pnm.has_value());
        // An unreadable file scores 0. The EXPECT above has already recorded the failure.
        if (!pnm) return 0.0;
        double energy = 0;  // sum of squared differences of horizontal neighbours in the noise
        // x = 84..115 pairs each pixel with x + 1 up to 116, so both pixels of every pair lie
        // inside the noise band of x = 80..119.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 84; x < 116; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int a = pnm->samples[(y * kWidth + x) * 3 + k];
                    const int b = pnm->samples[(y * kWidth + x + 1) * 3 + k];
                    energy += (a - b) * (a - b);
                }
        return energy;
    };
    // Full smoothing must remove at least a fifth of the noise energy seen without smoothing.
    EXPECT_LT(noiseEnergy(100), 0.8 * noiseEnergy(0));
}

TEST_F(ConvertTest, TiffCompressionFlagSelectsLzwOrNone) {
    // Reads a TIFF's first directory. The byte order comes from "II" or "MM", and the directory
    // offset sits at byte 4. Next come a 2-byte entry count and 12-byte entries. Returns the value
    // of tag 259 (Compression), or -1 when it is absent or cut off.
    auto compressionTag = [](const std::vector<std::uint8_t>& b) -> int {
        if (b.size() < 8) return -1;
        const bool little = b[0] == 'I';
        auto u16 = [&](std::size_t at) { return little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1]; };
        auto u32 = [&](std::size_t at) {
            return little ? static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16
                          : static_cast<std::size_t>(u16(at)) << 16 | static_cast<std::size_t>(u16(at + 2));
        };
        const std::size_t ifd = u32(4);
        if (ifd + 2 > b.size()) return -1;
        const int entries = u16(ifd);
        for (int i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= b.size(); ++i) {
            const std::size_t e = ifd + 2 + 12 * i;
            // A SHORT value sits in the first two bytes of the entry's value field, at entry
            // offset 8.
            if (u16(e) == 259) return u16(e + 8);
        }
        return -1;
    };
    ASSERT_TRUE(ConvertBmpToTiff(source_, dir_.file("none.tiff"), false));
    ASSERT_TRUE(ConvertBmpToTiff(source_, dir_.file("lzw.tiff"), true));
    // In TIFF, compression 1 means none and 5 means LZW.
    EXPECT_EQ(compressionTag(ReadBytes(dir_.file("none.tiff"))), 1);
    EXPECT_EQ(compressionTag(ReadBytes(dir_.file("lzw.tiff"))), 5);
}

// The file is read with our own PICT reader, whose rgb is compared with the source as top-down
// RGB.
TEST_F(ConvertTest, PicsFileIsAPictReadBackPixelExact) {
    const QString target = dir_.file("shot.pics");
    ASSERT_TRUE(ConvertBmpToPics(source_, target));
    std::string error;
    const auto pict = ReadPict(ReadBytes(target), &error);
    ASSERT_TRUE(pict.has_value()) << error;
    ASSERT_EQ(pict->width, kWidth);
    ASSERT_EQ(pict->height, kHeight);
    EXPECT_EQ(pict->rgb, picture_.px);
}

// Rows of fewer than 8 bytes are stored unpacked in a PICT file, others packed: a shot one pixel
// wide lies on that line.
TEST_F(ConvertTest, NarrowPicsFilesReadBackPixelExact) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {1, 7}, {2, 3}, {3, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        RgbPicture narrow{size.width, size.height, {}};
        for (int y = 0; y < size.height; ++y) {
            // Takes pixels from x = 90 onward, at most to x = 92, all inside the noise band.
            const auto* row = picture_.at(90, y);  // the noise, so that no run packs
            narrow.px.insert(narrow.px.end(), row, row + 3 * size.width);
        }
        const QString source = dir_.file("narrow.bmp");
        // Each size overwrites the same narrow.bmp and narrow.pics.
        ASSERT_TRUE(WriteBmpFile(source, narrow));
        const QString target = dir_.file("narrow.pics");
        ASSERT_TRUE(ConvertBmpToPics(source, target));
        std::string error;
        const auto pict = ReadPict(ReadBytes(target), &error);
        ASSERT_TRUE(pict.has_value()) << error;
        EXPECT_EQ(pict->width, size.width);
        EXPECT_EQ(pict->height, size.height);
        EXPECT_EQ(pict->rgb, narrow.px);
    }
}

TEST_F(ConvertTest, PicsFileCarriesSeventyTwoDpiAndItsSize) {
    const QString target = dir_.file("shot.pics");
    ASSERT_TRUE(ConvertBmpToPics(source_, target));
    const auto bytes = ReadBytes(target);
    std::string error;
    const auto pict = ReadPict(bytes, &error);
    ASSERT_TRUE(pict.has_value()) << error;
    EXPECT_EQ(pict->headerHRes, 72.0);
    EXPECT_EQ(pict->headerVRes, 72.0);
    EXPECT_EQ(pict->pixMapHRes, 72.0);
    EXPECT_EQ(pict->pixMapVRes, 72.0);
    // The low 16 bits of the length after the 512-byte file header.
    EXPECT_EQ(pict->pictureSize, (bytes.size() - 512) & 0xFFFF);
}

// A screenshot of grey pixels only (a terminal, a dialog) is written in the same colour layout as
// any other: three channels in every colour format.
TEST_F(ConvertTest, GreyPicturesKeepThreeChannels) {
    // Every channel of a pixel gets x + y. That peaks at 172 + 60 = 232, so it never wraps.
    RgbPicture grey{kWidth, kHeight, std::vector<std::uint8_t>(picture_.px.size())};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) grey.px[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = std::uint8_t(x + y);
    const QString source = dir_.file("grey.bmp");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BmpFile(grey));
    f.close();
    struct Case {
        const char* name;
        std::function<bool(const QString&, const QString&)> convert;
        const char* reader;
    };
    const std::vector<Case> cases = {
        {"grey.jpg", [](auto& s, auto& t) { return ConvertBmpToJpeg(s, t, false, 75, true, 0); }, "jpegtopnm"},
        {"grey.tiff", [](auto& s, auto& t) { return ConvertBmpToTiff(s, t, false); }, "tifftopnm"},
        {"grey.sgi", [](auto& s, auto& t) { return ConvertBmpToSgi(s, t); }, "sgitopnm"},
        {"grey.png", [](auto& s, auto& t) { return ConvertBmpToPng(s, t, 24); }, "pngtopnm"},
        {"grey.ppm", [](auto& s, auto& t) { return ConvertBmpToPpm(s, t, true); }, "pamtopnm"},
        {"grey.pcx", [](auto& s, auto& t) { return ConvertBmpToPcx(s, t); }, "pcxtoppm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir_.file(c.name);
        ASSERT_TRUE(c.convert(source, target));
        // netpbm's readers give a grey (P5) picture for a one-channel file.
        const auto pnm = ParsePnm(RunReader(c.reader, target));
        ASSERT_TRUE(pnm.has_value());
        // P6 from the reader means the file had three channels, not one.
        EXPECT_EQ(pnm->kind, '6');
    }
    ASSERT_TRUE(ConvertBmpToPics(source, dir_.file("grey.pics")));
    std::string error;
    const auto pict = ReadPict(ReadBytes(dir_.file("grey.pics")), &error);
    ASSERT_TRUE(pict.has_value()) << error;
    // PICT is read by our own reader, which reports the channel count and the pixels directly.
    EXPECT_EQ(pict->components, 3);
    EXPECT_EQ(pict->rgb, grey.px);
}

// Every converter must return false, and leave no file behind, for a missing source, an unreadable
// BMP, an empty file, or a target in a folder that does not exist.
TEST_F(ConvertTest, FailuresReturnFalseAndThrowNothing) {
    QFile garbage(dir_.file("garbage.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("BM this is not a picture at all");
    garbage.close();
    // No folder on the path "no/such/folder" is created.
    const QString missingFolder = dir_.file("no/such/folder/out");
    struct Case {
        const char* what;
        QString source;
        QString target;
    };
    const std::vector<Case> cases = {
        {"missing source", dir_.file("missing.bmp"), dir_.file("out")},
        {"not a picture", dir_.file("garbage.bmp"), dir_.file("out")},
        {"empty source", dir_.file("empty.bmp"), dir_.file("out")},
        {"target folder missing", source_, missingFolder},
    };
    // Opening for writing creates a zero-length empty.bmp. The temporary QFile closes it at once,
    // and the open result is discarded.
    static_cast<void>(QFile(dir_.file("empty.bmp")).open(QIODevice::WriteOnly));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ConvertBmpToJpeg(c.source, c.target, false, 75, true, 0));
        EXPECT_FALSE(ConvertBmpToTiff(c.source, c.target, false));
        EXPECT_FALSE(ConvertBmpToPng(c.source, c.target, 24));
        EXPECT_FALSE(ConvertBmpToPpm(c.source, c.target, true));
        EXPECT_FALSE(ConvertBmpToPgm(c.source, c.target, true));
        EXPECT_FALSE(ConvertBmpToPbm(c.source, c.target));
        EXPECT_FALSE(ConvertBmpToPcx(c.source, c.target));
        EXPECT_FALSE(ConvertBmpToPics(c.source, c.target));
        EXPECT_FALSE(ConvertBmpToSgi(c.source, c.target));
        // All nine converters share the same target path, so a file left by any one of them fails
        // this check.
        EXPECT_FALSE(QFile::exists(c.target));
    }
    // A bit depth of 7 is rejected, and no file is written.
    EXPECT_FALSE(ConvertBmpToPng(source_, dir_.file("odd.png"), 7));
    EXPECT_FALSE(QFile::exists(dir_.file("odd.png")));
}

TEST_F(ConvertTest, FileNamesAreTakenLiterally) {
    // Characters that select frames, sequences or formats in the library's own name syntax.
    const QString target = dir_.file("PNG:a[1]%d 截屏.png");
    // The file must appear under exactly this name and decode to the source picture.
    ASSERT_TRUE(ConvertBmpToPng(source_, target, 24));
    EXPECT_TRUE(QFile::exists(target));
    const auto pnm = ParsePnm(RunReader("pngtopnm", target));
    ASSERT_TRUE(pnm.has_value());
    ExpectSameColours(*pnm);
}

TEST_F(ConvertTest, LimitsSayWhichPicturesTheConverterTakes) {
    // take(width, height) says whether the converter accepts a picture of that size.
    const ConversionLimits limits = ConverterLimits();
    ASSERT_GT(limits.width, 0);
    ASSERT_GT(limits.height, 0);
    ASSERT_GT(limits.pixels, 0);
    EXPECT_TRUE(limits.take(kWidth, kHeight));
    EXPECT_FALSE(limits.take(limits.width + 1, 1));
    EXPECT_FALSE(limits.take(1, limits.height + 1));
    // One row at the width limit converts; one pixel more does not.
    struct Case {
        const char* format;
        std::int64_t widthLimit;
        std::function<bool(const QString&, const QString&)> convert;
    };
    const Case cases[] = {
        {"JPEG", limits.width,
         [](const QString& s, const QString& t) { return ConvertBmpToJpeg(s, t, false, 75, true, 0); }},
        {"PICS", std::min(limits.width, kPicsWidthLimit), ConvertBmpToPics},
    };
    for (const Case& c : cases) {
        if (c.widthLimit > 100000) continue;  // the library sets no width limit here
        for (const std::int64_t width : {c.widthLimit, c.widthLimit + 1}) {
            SCOPED_TRACE(std::string(c.format) + " " + std::to_string(width));
            // A single-row picture, grey 90, exactly at the limit, then one pixel wider.
            const RgbPicture row{int(width), 1, std::vector<std::uint8_t>(std::size_t(width) * 3, 90)};
            const QString source = dir_.file("row.bmp");
            ASSERT_TRUE(WriteBmpFile(source, row));
            const QString target = dir_.file("row.out");
            // Each width starts with no row.out left over from the previous conversion.
            QFile::remove(target);
            // Only a width no larger than the limit may convert successfully.
            EXPECT_EQ(c.convert(source, target), width <= c.widthLimit);
        }
    }
}

}  // namespace
