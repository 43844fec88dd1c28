#include "editor/picture_layout.h"

std::optional<PictureLayout> ExactPictureLayout(ByteView bytes) {
    if (!IsPictureBytes(bytes)) return std::nullopt;
    if (ReadLE<std::uint32_t>(bytes.data() + 10) != std::uint32_t(kPictureHeaderSize)) return std::nullopt;
    PictureLayout layout;
    layout.width = PictureBytesWidth(bytes);
    layout.height = PictureBytesHeight(bytes);
    if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
    layout.stride = std::size_t(PictureStride(layout.width));
    return layout;
}
