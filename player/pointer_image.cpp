#include "player/pointer_image.h"

#include <array>
#include <string_view>

namespace {

// 'B' black outline, 'W' inside (inverts what lies below), anything else transparent.
constexpr std::array<std::string_view, 19> kArrow = {
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWWWWWB",
    "BWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWBBBB",
    "BWWWBWWB",
    "BWWBBWWB",
    "BWB..BWWB",
    "BB...BWWB",
    "B.....BWWB",
    "......BWWB",
    ".......BB",
};

constexpr int kSide = 32;
constexpr int kMaskBytes = kSide * kSide / 8;  // 128: 32 rows of 4 bytes

void SetBit(ByteBlock& bytes, std::size_t maskStart, int x, int y) {
    // Masks are stored bottom-up, most significant bit first.
    const std::size_t row = std::size_t(kSide - 1 - y);
    bytes[maskStart + row * 4 + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
}

ByteBlock BuildPointerImage() {
    ByteBlock bytes;
    bytes.reserve(kPointerImageSize);
    // File header: reserved, type 2 (cursor), one image.
    AppendLE<std::uint16_t>(bytes, 0);
    AppendLE<std::uint16_t>(bytes, 2);
    AppendLE<std::uint16_t>(bytes, 1);
    // Directory entry: 32 x 32, no colour count, reserved, hotspot 0, 0, 304 bytes at offset 22.
    bytes.push_back(kSide);
    bytes.push_back(kSide);
    bytes.push_back(0);
    bytes.push_back(0);
    AppendLE<std::uint16_t>(bytes, 0);
    AppendLE<std::uint16_t>(bytes, 0);
    AppendLE<std::uint32_t>(bytes, 40 + 8 + 2 * kMaskBytes);
    AppendLE<std::uint32_t>(bytes, 22);
    // BITMAPINFOHEADER: the height counts both masks.
    AppendLE<std::uint32_t>(bytes, 40);
    AppendLE<std::int32_t>(bytes, kSide);
    AppendLE<std::int32_t>(bytes, 2 * kSide);
    AppendLE<std::uint16_t>(bytes, 1);
    AppendLE<std::uint16_t>(bytes, 1);
    for (int i = 0; i < 6; ++i) AppendLE<std::uint32_t>(bytes, 0);
    // Palette: black, white.
    AppendLE<std::uint32_t>(bytes, 0x00000000);
    AppendLE<std::uint32_t>(bytes, 0x00ffffff);
    const std::size_t colourMask = bytes.size();
    const std::size_t transparencyMask = colourMask + kMaskBytes;
    bytes.resize(transparencyMask + kMaskBytes, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const char cell = y < int(kArrow.size()) && x < int(kArrow[y].size()) ? kArrow[y][x] : '.';
            // Outline: colour 0, opaque. Inside: colour 1 over a set transparency bit, which
            // inverts. Outside: transparency bit alone.
            if (cell == 'W') SetBit(bytes, colourMask, x, y);
            if (cell != 'B') SetBit(bytes, transparencyMask, x, y);
        }
    }
    return bytes;
}

}  // namespace

ByteView PointerImageBytes() {
    static const ByteBlock image = BuildPointerImage();
    return image;
}
