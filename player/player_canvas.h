#pragma once
// The canvas that shows the rebuilt screen. It keeps what was last drawn on it at its own size,
// so a repaint asked for by the system between two frames shows the last frame again.
#include <QImage>
#include <QWidget>

#include "platform/bytes.h"
#include "platform/picture.h"

class PlayerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlayerCanvas(QWidget* parent);

    // Draws the pixel rows of a PictureBytes image (54-byte header, rows bottom-up at the row
    // stride of its biWidth) with its top left at the canvas's top left, clipped to `width` x
    // `height` and to the canvas. Padding bytes are not shown.
    void drawPictureBytes(ByteView picture, int width, int height);
    // Draws a loaded picture at its own size with its top left at x, y; a pointer's transparent
    // pixels leave the canvas as it is and its inverting pixels invert it.
    void drawPicture(const Picture& picture, int x, int y);

    const QImage& image() const { return image_; }  // what the canvas shows, Format_RGB32

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToSize();
    QImage image_;
};
