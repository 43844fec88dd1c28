#pragma once
// Row geometry of a picture the editor's pixel routines walk.
#include <QImage>
#include <cstddef>
#include <optional>

#include "platform/picture.h"

struct PictureLayout {
    int width = 0;
    int height = 0;
    // From one stored row to the next, padding included; negative for rows kept top-down that
    // are walked in the bottom-up order of PictureBytes.
    std::ptrdiff_t stride = 0;
    std::uint8_t* row(std::uint8_t* pixels, int storedRow) const { return pixels + std::ptrdiff_t(storedRow) * stride; }
    const std::uint8_t* row(const std::uint8_t* pixels, int storedRow) const {
        return pixels + std::ptrdiff_t(storedRow) * stride;
    }
};

// The layout of a 24-bit picture whose pixel rows follow its 54 header bytes, with at least one
// pixel; nothing for anything else.
std::optional<PictureLayout> ExactPictureLayout(ByteView bytes);

// The rows of a top-down 24-bit image (a canvas's own pixels) in the bottom-up order of
// PictureBytes: `pixels` receives the first of them, the image's last row.
PictureLayout StoredRowsOf(QImage& image, std::uint8_t*& pixels);
