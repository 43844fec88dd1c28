/*
 * Finds the row layout of raw 24-bit picture bytes, or of a top-down QImage read bottom-up.
 */
#include "editor/picture_layout.h"

std::optional<PictureLayout> ExactPictureLayout(ByteView bytes) {
    if (!IsPictureBytes(bytes)) return std::nullopt;
    // The pixel offset stored at byte 10 must equal the header size.
    if (ReadLE<std::uint32_t>(bytes.data() + 10) != std::uint32_t(kPictureHeaderSize)) return std::nullopt;
    PictureLayout layout;
    layout.width = PictureBytesWidth(bytes);
    layout.height = PictureBytesHeight(bytes);
    if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
    layout.stride = PictureStride(layout.width);
    return layout;
}

PictureLayout StoredRowsOf(QImage& image, std::uint8_t*& pixels) {
    // A null image gives a null pointer.
    pixels = image.isNull() ? nullptr : image.scanLine(image.height() - 1);
    return {image.width(), image.height(), -std::ptrdiff_t(image.bytesPerLine())};
}
