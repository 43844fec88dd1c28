/*
 * Draws each panel picture and the icon in code onto an image, converts it to a pixmap and returns
 * it. The title strip and the title end share one striped drawing, so they match where the panel
 * lays one over the other.
 */
#include "player/panel_art.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A new QImage holds undefined pixels, so it is cleared to transparent before anything is drawn.
QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The blue of the title bar, with fine horizontal stripes as on a grip.
void DrawStripedBar(QPainter& painter, int width, int height) {
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0.0, QColor(0x5a, 0x8c, 0xde));
    shade.setColorAt(0.5, QColor(0x1e, 0x50, 0xb4));
    shade.setColorAt(1.0, QColor(0x14, 0x3c, 0x96));
    painter.fillRect(0, 0, width, height, shade);
    painter.setPen(QColor(255, 255, 255, 40));
    // Faint lines go on every third row from y 3 while y is below height - 2; for height 22 that
    // is rows 3, 6, 9, 12, 15 and 18.
    for (int y = 3; y < height - 2; y += 3) painter.drawLine(0, y, width - 1, y);
    painter.setPen(QColor(0x0a, 0x28, 0x64));
    painter.drawLine(0, height - 1, width - 1, height - 1);
}

}  // namespace

QPixmap TitleStripPicture() {
    QImage image = Blank(160, 22);
    QPainter painter(&image);
    DrawStripedBar(painter, 160, 22);
    return QPixmap::fromImage(image);
}

QPixmap TitleEndPicture() {
    QImage image = Blank(89, 22);
    QPainter painter(&image);
    DrawStripedBar(painter, 89, 22);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focal point lies up and to the left of the centre, so the lightest spot sits toward the
    // knob's top left.
    QRadialGradient knob(83, 10, 5, 81, 8);
    knob.setColorAt(0.0, QColor(0xf0, 0xf0, 0xf0));
    knob.setColorAt(1.0, QColor(0x80, 0x80, 0x80));
    painter.setBrush(knob);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    // A radius of 4.5 about (83, 10.5) keeps the knob within x 78.5 to 87.5 of the 89-pixel
    // picture.
    painter.drawEllipse(QPointF(83, 10.5), 4.5, 4.5);
    return QPixmap::fromImage(image);
}

QPixmap CloseButtonPicture(bool hovered) {
    QImage image = Blank(18, 18);
    QPainter painter(&image);
    painter.fillRect(0, 0, 18, 18, QColor(0xc8, 0xc8, 0xc8));
    // Light top and left edges and dark bottom and right edges make the square look raised.
    painter.setPen(QColor(0xf4, 0xf4, 0xf4));
    painter.drawLine(0, 0, 17, 0);
    painter.drawLine(0, 0, 0, 17);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawLine(1, 17, 17, 17);
    painter.drawLine(17, 1, 17, 17);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the cross's colour changes with hover; the square is the same in both pictures.
    QPen cross(hovered ? QColor(0xff, 0xd2, 0x00) : QColor(0x60, 0x60, 0x60), 2.2);
    cross.setCapStyle(Qt::RoundCap);
    painter.setPen(cross);
    painter.drawLine(QPointF(5, 5), QPointF(13, 13));
    painter.drawLine(QPointF(13, 5), QPointF(5, 13));
    return QPixmap::fromImage(image);
}

QPixmap PanelBodyPicture() {
    QImage image = Blank(220, 61);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 0, 61);
    shade.setColorAt(0.0, QColor(0xe6, 0xe6, 0xe6));
    shade.setColorAt(1.0, QColor(0xc4, 0xc4, 0xc4));
    painter.fillRect(0, 0, 220, 61, shade);
    // Raised bevel: light top and left edges, dark bottom and right edges.
    painter.setPen(QColor(0xff, 0xff, 0xff));
    painter.drawLine(0, 0, 219, 0);
    painter.drawLine(0, 0, 0, 60);
    painter.setPen(QColor(0xf0, 0xf0, 0xf0));
    painter.drawLine(1, 1, 218, 1);
    painter.drawLine(1, 1, 1, 59);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawLine(0, 60, 219, 60);
    painter.drawLine(219, 0, 219, 60);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawLine(1, 59, 218, 59);
    painter.drawLine(218, 1, 218, 59);
    return QPixmap::fromImage(image);
}

QPixmap LabelTexturePicture() {
    // Every pixel is written below, so the image needs no clearing and has no alpha.
    QImage image(56, 25, QImage::Format_RGB32);
    // A fixed, faint pattern of lighter and darker greys.
    std::uint32_t state = 0x2545f491u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // state % 9 - 4 lies in -4..4, so grey lies in 0xd2..0xda.
            const int grey = 0xd6 + int(state % 9) - 4;
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return QPixmap::fromImage(image);
}

QIcon PlayerIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 256}) {
        QImage image = Blank(side, side);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shapes are laid out on a 16-unit grid and then scaled: at side 32, s is 2 and the frame
        // becomes (1, 4, 30, 24).
        const double s = side / 16.0;
        // A dark film frame with a green play triangle.
        painter.setBrush(QColor(0x20, 0x30, 0x48));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0.5 * s, 2 * s, 15 * s, 12 * s), 2 * s, 2 * s);
        QPainterPath play;
        play.moveTo(6 * s, 5 * s);
        play.lineTo(11.5 * s, 8 * s);
        play.lineTo(6 * s, 11 * s);
        play.closeSubpath();
        painter.setBrush(QColor(0x4c, 0xd9, 0x64));
        painter.drawPath(play);
        // Painting is ended before the image is converted into the icon's pixmap.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
