#pragma once
// A small reader for Apple QuickDraw PICT version 2 files holding one pixel map, enough to check
// what the converter writes: the 512-byte file header, picture size and frame, the version and
// header opcodes, clip regions, comments, DirectBitsRect and PackBitsRect with unpacked,
// pad-removed or PackBits-compressed rows, and the end opcode.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PictImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top-down, 3 bytes per pixel
    std::uint16_t pictureSize = 0;  // the size field after the file header
    // Resolutions in dots per inch (16.16 fixed point in the file): the header opcode's and the
    // first pixel map's.
    double headerHRes = 0, headerVRes = 0, pixMapHRes = 0, pixMapVRes = 0;
    int components = 0;  // of the first pixel map
};

// Nothing when the bytes are no PICT file this reader understands; `error` says why.
std::optional<PictImage> ReadPict(const std::vector<std::uint8_t>& file, std::string* error);
