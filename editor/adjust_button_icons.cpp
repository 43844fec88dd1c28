#include "editor/adjust_button_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kArrowColour(0, 0, 128);  // navy, one of the 16 classic colours

void Head(QPainter& p, QPointF tip, QPointF back1, QPointF back2) {
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowColour);
    p.drawPolygon(QPolygonF() << tip << back1 << back2);
}

// A double arrow across the picture, left-right (or up-down when turned).
void DoubleArrow(QPainter& p, bool vertical) {
    if (vertical) {
        p.translate(32, 0);
        p.rotate(90);
    }
    p.setPen(QPen(kArrowColour, 4));
    p.drawLine(QPointF(9, 16), QPointF(23, 16));
    Head(p, {2, 16}, {11, 8}, {11, 24});
    Head(p, {30, 16}, {21, 8}, {21, 24});
}

// An arrow from the top right curving to the left and down, its head pointing down on the left;
// mirrored for the clockwise face.
void CurvedArrow(QPainter& p, bool clockwise) {
    if (clockwise) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kArrowColour, 4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(27, 8);
    path.cubicTo(18, 4, 8, 8, 8, 20);
    p.drawPath(path);
    Head(p, {8, 30}, {1, 19}, {15, 19});
}

}  // namespace

QImage AdjustButtonPicture(AdjustButtonIcon icon) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case AdjustButtonIcon::FlipHorizontal: DoubleArrow(painter, false); break;
    case AdjustButtonIcon::FlipVertical: DoubleArrow(painter, true); break;
    case AdjustButtonIcon::RotateCounterClockwise: CurvedArrow(painter, false); break;
    case AdjustButtonIcon::RotateClockwise: CurvedArrow(painter, true); break;
    }
    painter.end();
    return image;
}
