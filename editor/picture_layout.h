#pragma once
// Row geometry of a picture the editor's pixel routines walk.
#include <cstddef>
#include <optional>

#include "platform/picture.h"

struct PictureLayout {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes per stored row, padding included
    std::uint8_t* row(std::uint8_t* pixels, int storedRow) const {
        return pixels + std::size_t(storedRow) * stride;
    }
    const std::uint8_t* row(const std::uint8_t* pixels, int storedRow) const {
        return pixels + std::size_t(storedRow) * stride;
    }
};

// The layout of a 24-bit picture whose pixel rows follow its 54 header bytes, with at least one
// pixel; nothing for anything else.
std::optional<PictureLayout> ExactPictureLayout(ByteView bytes);
