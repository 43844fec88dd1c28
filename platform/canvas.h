#pragma once
// A canvas with two layers: its background picture and what has been drawn over it.
// It keeps 24-bit pixels at exactly its own size and returns them as exact PictureBytes.
// A resize keeps the top-left pixels and fills new area with white.
#include <QColor>
#include <QImage>
#include <QPen>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/picture.h"

enum class DrawMode { Copy = 0, Invert = 2 };

// How a background picture of another size than the canvas is shown: at its own size from the
// top left (the rest white), or scaled to the canvas.
enum class BackgroundMode { TopLeft, Stretch };

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    // Replaces what the canvas shows; the picture becomes the background that ClearCanvas
    // shows again. The canvas keeps its size.
    void setBackgroundPicture(ByteView pictureBytes);
    void setBackgroundImage(const QImage& image);
    void setBackgroundMode(BackgroundMode mode) { backgroundMode_ = mode; }
    // Lets `change` alter the shown pixels in place (Format_BGR888, the canvas's size); the result
    // becomes the background, as after setBackgroundImage. A large picture is not copied for
    // it unless another copy of it is held outside the canvas.
    void changePicture(const std::function<void(QImage& pixels)>& change);
    // Lets go of the pixels (the canvas shows white) ahead of a change of size whose new pixels
    // replace them all, so that the old and the new picture never take memory together.
    void releasePicture();

    // What the canvas shows, at exactly its size (CanvasPictureBytes).
    PictureBytes pictureBytes() const;
    const QImage& image() const;  // Format_BGR888, the canvas's size

    // Draws complete PictureBytes at x, y at their own size, reusing the canvas's storage: the
    // cheap path for showing a whole frame many times a second, or a large picture without a
    // decoded copy. Invert writes 255 - c. Invalid bytes draw nothing.
    void drawPictureBytes(ByteView pictureBytes, int x = 0, int y = 0, DrawMode mode = DrawMode::Copy);

    // Draws a picture at x, y stretched to width x height (its own size when omitted; smooth
    // scaling when the size differs, an exact copy when not). A negative width drawn at
    // x = width (or height at y = height) mirrors it into columns 0..width-1. Invert writes
    // 255 - c for each colour value of the picture. A picture's transparent pixels leave the
    // canvas as it is; its inverting pixels turn the canvas's c into 255 - c.
    void drawPicture(const Picture& picture, int x, int y, std::optional<int> width = {},
                     std::optional<int> height = {}, DrawMode mode = DrawMode::Copy);
    void drawRectangle(int x1, int y1, int x2, int y2);  // outline with the canvas's pen
    void setPen(const QPen& pen) { pen_ = pen; }
    void clear();  // wipes the drawing; the background shows again
    // Paints at once what has changed since the last paint (and nothing else).
    void refresh();

    // Pixels of the rectangle as the canvas shows them; parts outside the canvas are black.
    // Overridden by canvases whose pixels come from elsewhere (the capture overlay).
    virtual QImage copyArea(const QRect& area) const;
    void setImage(const QImage& image);  // replaces what it shows (not the background)

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widget may be resized while hidden (no resize event then): every access brings the
    // pixels to the widget's current size first.
    void fitToSize() const;
    // The background (or the fill colour) again within `area`.
    void composeBackground(const QRegion& area) const;
    // `area` was drawn over (changed) or shows the background again (repainted); both are
    // painted next time.
    void changed(const QRegion& area);
    void repainted(const QRegion& area);

    mutable QImage image_;  // what the canvas shows
    QImage background_;     // what ClearCanvas shows again, at its own size
    // image_ as 32-bit pixels, which the window system paints without converting; the
    // changed part is brought up to date when painting.
    QImage shown_;
    QRegion stale_;
    // Where image_ may differ from the background: what ClearCanvas has to restore.
    mutable QRegion drawn_;
    BackgroundMode backgroundMode_ = BackgroundMode::TopLeft;
    QPen pen_;
    QColor fill_ = Qt::white;
};

PictureBytes CanvasPictureBytes(const Canvas& canvas);
void ClearCanvas(Canvas& canvas);
void DrawRectangle(Canvas& canvas, int x1, int y1, int x2, int y2);
// Copies the rectangle of `source` (the whole source when no rectangle is given) into `target`
// at 0, 0, where it stays as the target's picture (drawn over its background; ClearCanvas wipes
// it). The target keeps its size: the caller sizes it first. Empty rectangles copy nothing.
void CopyCanvasArea(const Canvas& source, std::optional<QRect> area, Canvas& target);

// MoveControl: omitted values keep the control's current ones.
void MoveControl(QWidget& control, std::optional<int> left, std::optional<int> top,
                 std::optional<int> width = {}, std::optional<int> height = {});
