#include "platform/canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Drawing sizes and places beyond these are refused rather than turned into giant scaled copies
// or overflowing rectangles.
constexpr int kMaxDrawSide = 32767;
constexpr int kMaxDrawPlace = 1 << 28;

// Canvases up to this many pixels (two 4K screens) keep a 32-bit copy for painting.
constexpr std::int64_t kMaxPaintCopyPixels = 2 * 3840 * 2160;

bool PlaceInRange(int x, int y) {
    return x > -kMaxDrawPlace && x < kMaxDrawPlace && y > -kMaxDrawPlace && y < kMaxDrawPlace;
}

// `source` scaled to `size`: an exact copy when the size is unchanged, else smooth scaling
// (nearest-pixel for masks, whose bits must stay 0 or 1).
QImage ScaledTo(const QImage& source, QSize size, bool isMask) {
    if (source.isNull() || source.size() == size) return source;
    QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio,
                                  isMask ? Qt::FastTransformation : Qt::SmoothTransformation);
    if (!isMask && scaled.format() != QImage::Format_BGR888) {
        scaled = scaled.convertToFormat(QImage::Format_BGR888);
    }
    return scaled;
}

QImage Mirrored(const QImage& image, bool horizontal, bool vertical) {
    if (image.isNull() || (!horizontal && !vertical)) return image;
    return image.mirrored(horizontal, vertical);
}

bool MaskBit(const QImage& mask, int x, int y) {
    return !mask.isNull() && ((mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// Copies `source` (Format_BGR888) onto `target` with its top left at `at`, clipped to the target.
// Transparent pixels keep the target, inverting pixels invert it, mode Invert writes 255 - c.
QRect Blit(QImage& target, QPoint at, const QImage& source, const QImage& transparent,
           const QImage& inverting, DrawMode mode) {
    const QRect area = QRect(at, source.size()).intersected(target.rect());
    if (area.isEmpty()) return {};
    const int fromX = area.left() - at.x();
    const std::size_t rowBytes = std::size_t(area.width()) * 3;
    const bool masked = !transparent.isNull() || !inverting.isNull();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = y - at.y();
        const std::uint8_t* from = source.constScanLine(sy) + std::size_t(fromX) * 3;
        std::uint8_t* to = target.scanLine(y) + std::size_t(area.left()) * 3;
        if (!masked && mode == DrawMode::Copy) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        if (!masked) {
            for (std::size_t i = 0; i < rowBytes; ++i) to[i] = std::uint8_t(255 - from[i]);
            continue;
        }
        for (int x = 0; x < area.width(); ++x) {
            const int sx = fromX + x;
            std::uint8_t* pixel = to + 3 * x;
            if (MaskBit(transparent, sx, sy)) continue;
            if (MaskBit(inverting, sx, sy)) {
                for (int c = 0; c < 3; ++c) pixel[c] = std::uint8_t(255 - pixel[c]);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                pixel[c] = mode == DrawMode::Invert ? std::uint8_t(255 - from[3 * x + c]) : from[3 * x + c];
            }
        }
    }
    return area;
}

// 24-bit blue, green, red pixels to 32-bit 0xffRRGGBB. Plain loop for the vectoriser (GCC does
// so at O3); about 1 ms for 1920 x 1080, against 2.5 ms for letting QPainter convert each paint.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default"), optimize("O3")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void ExpandBgrToXrgb(const std::uint8_t* __restrict from, std::uint32_t* __restrict to, int count) {
    for (int i = 0; i < count; ++i) {
        to[i] = 0xff000000u | (std::uint32_t(from[3 * i + 2]) << 16) | (std::uint32_t(from[3 * i + 1]) << 8) |
                from[3 * i];
    }
}

// `image` at `size`: the top-left part kept, any new area filled with `fill`.
QImage Resized(const QImage& image, QSize size, const QColor& fill) {
    QImage resized(size, QImage::Format_BGR888);
    resized.fill(fill);
    if (!image.isNull()) Blit(resized, {0, 0}, image, {}, {}, DrawMode::Copy);
    return resized;
}

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from our own picture: skip Qt's background fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitToSize();
}

void Canvas::fitToSize() const {
    const QSize size = this->size().expandedTo({0, 0});
    if (image_.size() == size && !image_.isNull()) return;
    // The kept pixels and the new area need not match the background any more.
    drawn_ = QRect(QPoint(0, 0), size);
    if (size.isEmpty()) {
        image_ = QImage();
        return;
    }
    image_ = Resized(image_, size, fill_);
}

void Canvas::composeBackground(const QRegion& area) const {
    fitToSize();
    if (image_.isNull()) return;
    const QRegion inside = area.intersected(image_.rect());
    if (backgroundMode_ == BackgroundMode::Stretch || inside == QRegion(image_.rect())) {
        if (background_.size() == image_.size()) {
            // The picture shown is the background itself until something is drawn over it: one
            // copy of a large picture, not two.
            image_ = background_;
        } else {
            image_.fill(fill_);
            if (!background_.isNull()) {
                const QImage shown = backgroundMode_ == BackgroundMode::Stretch
                                         ? ScaledTo(background_, image_.size(), false)
                                         : background_;
                Blit(image_, {0, 0}, shown, {}, {}, DrawMode::Copy);
            }
        }
    } else {
        // Only the given part, from the background at its own size: the white beyond it.
        for (const QRect& part : inside) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                std::uint8_t* to = image_.scanLine(y) + std::size_t(part.left()) * 3;
                const QRect row(part.left(), y, part.width(), 1);
                const QRect fromBackground = row.intersected(background_.rect());
                const std::uint8_t fill[3] = {std::uint8_t(fill_.blue()), std::uint8_t(fill_.green()),
                                              std::uint8_t(fill_.red())};
                for (int x = 0; x < part.width(); ++x) std::memcpy(to + 3 * x, fill, 3);
                if (fromBackground.isEmpty()) continue;
                std::memcpy(image_.scanLine(y) + std::size_t(fromBackground.left()) * 3,
                            background_.constScanLine(y) + std::size_t(fromBackground.left()) * 3,
                            std::size_t(fromBackground.width()) * 3);
            }
        }
    }
    drawn_ -= inside;
}

void Canvas::repainted(const QRegion& area) {
    if (area.isEmpty()) return;
    stale_ += area;
    update(area);
}

void Canvas::changed(const QRegion& area) {
    if (area.isEmpty()) return;
    drawn_ += area;
    stale_ += area;
    update(area);
}

const QImage& Canvas::image() const {
    fitToSize();
    return image_;
}

void Canvas::setBackgroundPicture(ByteView pictureBytes) {
    setBackgroundImage(PictureBytesToImage(pictureBytes));
}

void Canvas::setBackgroundImage(const QImage& image) {
    background_ = image.isNull() || image.format() == QImage::Format_BGR888
                      ? image
                      : image.convertToFormat(QImage::Format_BGR888);
    composeBackground(rect());
    repainted(rect());
}

void Canvas::changePicture(const std::function<void(QImage&)>& change) {
    fitToSize();
    if (image_.isNull()) return;
    // The shown pixels then have no other owner here, so changing them copies nothing.
    background_ = QImage();
    change(image_);
    background_ = image_;
    drawn_ = QRegion();
    repainted(rect());
}

void Canvas::releasePicture() {
    image_ = QImage();
    background_ = QImage();
    shown_ = QImage();
    repainted(rect());
}

void Canvas::setImage(const QImage& image) {
    fitToSize();
    if (image_.isNull()) return;
    image_.fill(fill_);
    const QImage bgr = image.isNull() || image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    if (!bgr.isNull()) Blit(image_, {0, 0}, bgr, {}, {}, DrawMode::Copy);
    changed(rect());
}

PictureBytes Canvas::pictureBytes() const {
    fitToSize();
    if (image_.isNull()) return MakePictureBytes(0, 0);
    return ImageToPictureBytes(image_);
}

void Canvas::drawPictureBytes(ByteView pictureBytes, int x, int y, DrawMode mode) {
    fitToSize();
    if (image_.isNull() || !IsPictureBytes(pictureBytes) || !PlaceInRange(x, y)) return;
    const int width = PictureBytesWidth(pictureBytes);
    const int height = PictureBytesHeight(pictureBytes);
    const QRect area = QRect(x, y, width, height).intersected(image_.rect());
    if (area.isEmpty()) return;
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::uint8_t* pixels = pictureBytes.data() + ReadLE<std::uint32_t>(pictureBytes.data() + 10);
    const std::size_t rowBytes = std::size_t(area.width()) * 3;
    const std::size_t fromX = std::size_t(area.left() - x) * 3;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const int pictureRow = row - y;  // top-down row of the picture
        const std::uint8_t* from = pixels + std::size_t(height - 1 - pictureRow) * stride + fromX;
        std::uint8_t* to = image_.scanLine(row) + std::size_t(area.left()) * 3;
        if (mode == DrawMode::Copy) {
            std::memcpy(to, from, rowBytes);
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i) to[i] = std::uint8_t(255 - from[i]);
        }
    }
    changed(area);
}

void Canvas::drawPicture(const Picture& picture, int x, int y, std::optional<int> width,
                         std::optional<int> height, DrawMode mode) {
    fitToSize();
    if (image_.isNull() || picture.image.isNull() || !PlaceInRange(x, y)) return;
    const int w = width.value_or(picture.width());
    const int h = height.value_or(picture.height());
    if (w == 0 || h == 0 || std::abs(std::int64_t(w)) > kMaxDrawSide || std::abs(std::int64_t(h)) > kMaxDrawSide) {
        return;
    }
    // A negative size extends left of (above) the given point and mirrors the picture.
    const bool mirrorX = w < 0;
    const bool mirrorY = h < 0;
    const QRect target(mirrorX ? x + w : x, mirrorY ? y + h : y, std::abs(w), std::abs(h));
    if (!target.intersects(image_.rect())) return;

    const QImage source = Mirrored(ScaledTo(picture.image, target.size(), false), mirrorX, mirrorY);
    const QImage transparent = Mirrored(ScaledTo(picture.transparent, target.size(), true), mirrorX, mirrorY);
    const QImage inverting = Mirrored(ScaledTo(picture.inverting, target.size(), true), mirrorX, mirrorY);
    changed(Blit(image_, target.topLeft(), source, transparent, inverting, mode));
}

void Canvas::drawRectangle(int x1, int y1, int x2, int y2) {
    fitToSize();
    if (image_.isNull() || !PlaceInRange(x1, y1) || !PlaceInRange(x2, y2)) return;
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const QRect outline(left, top, std::max(x1, x2) - left, std::max(y1, y2) - top);
    QPainter painter(&image_);
    painter.setPen(pen_);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(outline));
    painter.end();
    // Only the four sides change: a large outline must not cost a repaint of all it encloses.
    const int m = int(pen_.widthF()) + 2;
    const QPoint topLeft = outline.topLeft();
    const QPoint bottomRight = topLeft + QPoint(outline.width(), outline.height());
    QRegion sides(QRect(topLeft - QPoint(m, m), QPoint(bottomRight.x() + m, topLeft.y() + m)));
    sides += QRect(QPoint(topLeft.x() - m, bottomRight.y() - m), bottomRight + QPoint(m, m));
    sides += QRect(topLeft - QPoint(m, m), QPoint(topLeft.x() + m, bottomRight.y() + m));
    sides += QRect(QPoint(bottomRight.x() - m, topLeft.y() - m), bottomRight + QPoint(m, m));
    changed(sides);
}

void Canvas::clear() {
    // Only what was drawn since the background last showed alone goes back to it.
    fitToSize();
    const QRegion drawn = drawn_;
    composeBackground(drawn);
    repainted(drawn);
}

void Canvas::refresh() {
    if (!stale_.isEmpty()) repaint(stale_);
}

QImage Canvas::copyArea(const QRect& area) const {
    fitToSize();
    if (area.width() <= 0 || area.height() <= 0 || !PlaceInRange(area.x(), area.y())) return {};
    if (area.width() > kMaxDrawSide || area.height() > kMaxDrawSide) return {};
    QImage copy(area.size(), QImage::Format_BGR888);
    if (copy.isNull()) return {};
    copy.fill(Qt::black);
    if (!image_.isNull()) {
        const QRect inside = area.intersected(image_.rect());
        if (!inside.isEmpty()) {
            Blit(copy, inside.topLeft() - area.topLeft(), image_.copy(inside), {}, {}, DrawMode::Copy);
        }
    }
    return copy;
}

void Canvas::paintEvent(QPaintEvent* event) {
    fitToSize();
    if (image_.isNull()) return;
    if (std::int64_t(image_.width()) * image_.height() > kMaxPaintCopyPixels) {
        // A picture this large lies mostly outside the window: only the part painted is
        // converted, rather than keeping a 32-bit copy of it all.
        shown_ = QImage();
        const QRect area = event->rect().intersected(image_.rect());
        if (area.isEmpty()) return;
        QImage part(area.size(), QImage::Format_RGB32);
        if (part.isNull()) return;
        for (int y = 0; y < area.height(); ++y) {
            ExpandBgrToXrgb(image_.constScanLine(area.top() + y) + std::size_t(area.left()) * 3,
                            reinterpret_cast<std::uint32_t*>(part.scanLine(y)), area.width());
        }
        stale_ = QRect();
        QPainter painter(this);
        painter.drawImage(area.topLeft(), part);
        return;
    }
    if (shown_.size() != image_.size()) {
        shown_ = QImage(image_.size(), QImage::Format_RGB32);
        stale_ = image_.rect();
    }
    for (const QRect& refresh : stale_.intersected(image_.rect())) {
        for (int y = refresh.top(); y <= refresh.bottom(); ++y) {
            ExpandBgrToXrgb(image_.constScanLine(y) + std::size_t(refresh.left()) * 3,
                            reinterpret_cast<std::uint32_t*>(shown_.scanLine(y)) + refresh.left(), refresh.width());
        }
    }
    stale_ = QRegion();
    QPainter painter(this);
    for (const QRect& area : event->region().intersected(image_.rect())) {
        painter.drawImage(area.topLeft(), shown_, area);
    }
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToSize();
}

PictureBytes CanvasPictureBytes(const Canvas& canvas) { return canvas.pictureBytes(); }

void ClearCanvas(Canvas& canvas) { canvas.clear(); }

void DrawRectangle(Canvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.drawRectangle(x1, y1, x2, y2);
}

void CopyCanvasArea(const Canvas& source, std::optional<QRect> area, Canvas& target) {
    const QRect rect = area.value_or(QRect(0, 0, source.width(), source.height()));
    const QImage pixels = source.copyArea(rect);
    if (pixels.isNull()) return;
    target.drawPicture(Picture{pixels, {}, {}}, 0, 0);
}

void MoveControl(QWidget& control, std::optional<int> left, std::optional<int> top,
                 std::optional<int> width, std::optional<int> height) {
    // Sizes below zero (a plain click's region, for one) give an empty control.
    const int w = std::max(0, width.value_or(control.width()));
    const int h = std::max(0, height.value_or(control.height()));
    if (control.isWindow()) {
        // A window is placed by its frame's corner and sized by its inside.
        control.move(left.value_or(control.x()), top.value_or(control.y()));
        control.resize(w, h);
        return;
    }
    control.setGeometry(left.value_or(control.x()), top.value_or(control.y()), w, h);
}
