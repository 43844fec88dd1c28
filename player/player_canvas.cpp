/*
 * Keeps an RGB32 image the size of the widget: fitToSize replaces it with a black one whenever the
 * sizes differ, the draw calls write pixels into it, and paintEvent copies the exposed part onto
 * the widget. drawPictureBytes converts stored bottom-up BGR rows, and drawPicture lays a picture
 * over what is there, following its masks.
 */
#include "player/player_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "recording_format/recording_layout.h"

namespace {

bool MaskBit(const QImage& mask, int x, int y) {
    // Masks hold one bit per pixel, most significant bit first: x 10 reads bit 5 of byte 1. A null
    // mask sets no bit.
    return !mask.isNull() && ((mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// One bottom-up row of blue, green, red bytes into a row of 0xffRRGGBB pixels.
void ConvertRow(const std::uint8_t* from, QRgb* to, int pixels) {
    for (int x = 0; x < pixels; ++x, from += 3) {
        to[x] = 0xff000000u | (QRgb(from[2]) << 16) | (QRgb(from[1]) << 8) | QRgb(from[0]);
    }
}

}  // namespace

PlayerCanvas::PlayerCanvas(QWidget* parent) : QWidget(parent) {
    // Every pixel comes from our own image: no background fill before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlayerCanvas::resizeEvent(QResizeEvent*) { fitToSize(); }

void PlayerCanvas::fitToSize() {
    // Also called before drawing: a hidden widget gets its resize event only when first shown.
    if (image_.size() == size()) return;
    // expandedTo guards against a negative size; a null result (empty size or failed allocation)
    // leaves the canvas without an image, and the draw calls then do nothing.
    QImage resized(size().expandedTo({0, 0}), QImage::Format_RGB32);
    if (resized.isNull()) {
        image_ = QImage();
        return;
    }
    resized.fill(Qt::black);
    image_ = std::move(resized);
}

void PlayerCanvas::drawPictureBytes(ByteView picture, int width, int height) {
    fitToSize();
    if (image_.isNull() || picture.size() < kScreenHeaderSize) return;
    const std::int64_t pictureWidth = ReadLE<std::int32_t>(picture.data() + 18);
    const std::int64_t pictureHeight = ReadLE<std::int32_t>(picture.data() + 22);
    if (pictureWidth <= 0 || pictureHeight <= 0) return;
    const std::int64_t stride = ScreenStride(pictureWidth);
    // Computed in 64 bits, so a large stride times height cannot overflow before the check.
    if (std::int64_t(picture.size()) - std::int64_t(kScreenHeaderSize) < stride * pictureHeight) return;

    // Example: width 800, a picture 1024 wide and a canvas 900 wide give 800 columns.
    const int columns = int(std::min<std::int64_t>({width, pictureWidth, image_.width()}));
    const int rows = int(std::min<std::int64_t>({height, pictureHeight, image_.height()}));
    if (columns <= 0 || rows <= 0) return;
    const std::uint8_t* pixels = picture.data() + kScreenHeaderSize;
    for (int y = 0; y < rows; ++y) {
        // Canvas row y shows stored row pictureHeight - 1 - y (the rows are stored bottom-up).
        const std::uint8_t* from = pixels + (pictureHeight - 1 - y) * stride;
        ConvertRow(from, reinterpret_cast<QRgb*>(image_.scanLine(y)), columns);
    }
}

void PlayerCanvas::drawPicture(const Picture& picture, int x, int y) {
    fitToSize();
    if (image_.isNull() || picture.image.isNull()) return;
    const QRect area = QRect(x, y, picture.width(), picture.height()).intersected(image_.rect());
    for (int ty = area.top(); ty <= area.bottom(); ++ty) {
        // Source coordinates: for a picture at x -5, its column 5 lands on canvas column 0.
        const int sy = ty - y;
        const std::uint8_t* from = picture.image.constScanLine(sy);  // Format_BGR888
        auto* to = reinterpret_cast<QRgb*>(image_.scanLine(ty));
        for (int tx = area.left(); tx <= area.right(); ++tx) {
            const int sx = tx - x;
            // Transparency is checked first, so a pixel set in both masks is left as it is.
            if (MaskBit(picture.transparent, sx, sy)) continue;
            if (MaskBit(picture.inverting, sx, sy)) {
                to[tx] = 0xff000000u | (~to[tx] & 0x00ffffffu);
                continue;
            }
            const std::uint8_t* bgr = from + 3 * sx;
            to[tx] = 0xff000000u | (QRgb(bgr[2]) << 16) | (QRgb(bgr[1]) << 8) | QRgb(bgr[0]);
        }
    }
}

void PlayerCanvas::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode copies the pixels without blending them with what the widget held.
    painter.drawImage(event->rect().topLeft(), image_, event->rect());
}
