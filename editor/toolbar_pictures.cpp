/*
 * Draws each toolbar picture with QPainter onto a transparent 16 x 15 ARGB image.
 * EditorToolbarPicture makes the image, turns on antialiasing and hands the painter to Draw, whose
 * switch picks the shapes for one EditorPicture. The small helpers are shared between cases, and
 * each sets its own pen and brush before drawing. Coordinates are image pixels; the .5 offsets put
 * 1-pixel outlines on pixel centres, which keeps them sharp under antialiasing.
 */
#include "editor/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Colours shared by several pictures.
const QColor kOutline(40, 40, 40);
const QColor kPaper(250, 250, 250);
const QColor kFolder(240, 200, 70);
const QColor kBlue(40, 90, 190);
const QColor kArrow(30, 120, 50);

// Cuts the top-right corner 3 pixels each way. QRectF(3.5, 1.5, 9, 12) has right() 12.5, giving
// points (3.5,1.5), (9.5,1.5), (12.5,4.5), (12.5,13.5), (3.5,13.5).
void Page(QPainter& p, QRectF r) {
    p.setPen(kOutline);
    p.setBrush(kPaper);
    QPolygonF page;
    page << r.topLeft() << QPointF(r.right() - 3, r.top()) << QPointF(r.right(), r.top() + 3) << r.bottomRight()
         << r.bottomLeft();
    p.drawPolygon(page);
}

// A blue body with a white shutter at the top and a grey label below, used by both Save and
// SaveAs.
void Floppy(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 6, 4));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 8.5, 8, 5));
}

// With the pen off, only the filled triangle shows, so the head gets no outline.
void ArrowHead(QPainter& p, QPointF tip, QPointF back1, QPointF back2, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF() << tip << back1 << back2);
}

// The two directions mirror each other about x = 7.5, since matching x values sum to 15: start 13
// and 2, tip 1 and 14.
void CurvedArrow(QPainter& p, bool toLeft) {
    p.setPen(QPen(kArrow, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (toLeft) {
        path.moveTo(13, 12);
        path.cubicTo(14, 4, 8, 2, 4, 6);
        p.drawPath(path);
        ArrowHead(p, {1, 8}, {7, 9}, {4, 3}, kArrow);
    } else {
        path.moveTo(2, 12);
        path.cubicTo(1, 4, 7, 2, 11, 6);
        p.drawPath(path);
        ArrowHead(p, {14, 8}, {8, 9}, {11, 3}, kArrow);
    }
}

// One circle shared by Red, Green and Blue, which differ only in the fill colour.
void Disc(QPainter& p, const QColor& colour) {
    p.setPen(kOutline);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2.5, 2, 11, 11));
}

// Pen and brush carry over between cases, so each case sets what it uses before its first shape.
// All 22 enumerators have a case; any other value leaves the image transparent.
void Draw(QPainter& p, EditorPicture picture) {
    switch (picture) {
    case EditorPicture::New:
        Page(p, QRectF(3.5, 1.5, 9, 12));
        break;
    case EditorPicture::Open:
        p.setPen(kOutline);
        // The darker back of the folder is drawn first, then the lighter front parallelogram over
        // it.
        p.setBrush(kFolder.darker(120));
        p.drawRect(QRectF(0.5, 3.5, 12, 9));
        p.setBrush(kFolder);
        p.drawPolygon(QPolygonF() << QPointF(0.5, 12.5) << QPointF(3.5, 6.5) << QPointF(15.5, 6.5)
                                  << QPointF(12.5, 12.5));
        break;
    case EditorPicture::Save:
        Floppy(p);
        break;
    case EditorPicture::SaveAs:
        Floppy(p);
        // SaveAs is the Save floppy with a red stroke across its lower right.
        p.setPen(QPen(QColor(200, 60, 30), 2));
        p.drawLine(QPointF(8, 13), QPointF(15, 6));
        break;
    case EditorPicture::Print:
        p.setPen(kOutline);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 0.5, 7, 6));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(0.5, 6.5, 15, 6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3.5, 10.5, 9, 4));
        break;
    case EditorPicture::Undo:
        CurvedArrow(p, true);
        break;
    case EditorPicture::Redo:
        CurvedArrow(p, false);
        break;
    case EditorPicture::Cut:
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        p.setPen(QPen(QColor(190, 30, 30), 1.5));
        p.drawEllipse(QRectF(2, 9.5, 4, 4));
        p.drawEllipse(QRectF(10, 9.5, 4, 4));
        break;
    case EditorPicture::Copy:
        Page(p, QRectF(1.5, 0.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case EditorPicture::Paste:
        p.setPen(kOutline);
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(1.5, 1.5, 10, 13));
        Page(p, QRectF(6.5, 5.5, 8, 9));
        break;
    case EditorPicture::Resize:
        p.setPen(kOutline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 14, 13));
        p.setBrush(kBlue);
        p.drawRect(QRectF(0.5, 8.5, 5, 5));
        p.setPen(QPen(kArrow, 1.5));
        p.drawLine(QPointF(6, 8), QPointF(12, 3));
        ArrowHead(p, {14, 1}, {9, 2.5}, {12.5, 6}, kArrow);
        break;
    case EditorPicture::Rotate: {
        p.setPen(QPen(kBlue, 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. The arc starts at 12 o'clock and runs 270 degrees
        // counter-clockwise to 3 o'clock, leaving the top-right quarter open.
        p.drawArc(QRectF(2, 2, 11, 11), 90 * 16, 270 * 16);
        // The head sits at the arc's top end and points right, into the open quarter.
        ArrowHead(p, {12, 2}, {7, -0.5}, {7, 4.5}, kBlue);
        break;
    }
    case EditorPicture::Flip:
        p.setPen(kOutline);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF() << QPointF(6.5, 2.5) << QPointF(6.5, 12.5) << QPointF(0.5, 12.5));
        p.setBrush(kPaper);
        // The two triangles mirror each other about x = 8, since matching x values sum to 16. The
        // dotted line marks that axis.
        p.drawPolygon(QPolygonF() << QPointF(9.5, 2.5) << QPointF(9.5, 12.5) << QPointF(15.5, 12.5));
        p.setPen(QPen(QColor(200, 60, 30), 1, Qt::DotLine));
        p.drawLine(QPointF(8, 0), QPointF(8, 15));
        break;
    case EditorPicture::Negative:
        p.setPen(kOutline);
        p.setBrush(QColor(60, 40, 20));
        p.drawRect(QRectF(0.5, 1.5, 15, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        // The sprocket holes sit at x = 2, 5, 8, 11 and 14, one in the top row and one in the
        // bottom row for each.
        for (int x = 2; x < 15; x += 3) {
            p.drawRect(QRectF(x, 2.5, 1.5, 1.5));
            p.drawRect(QRectF(x, 11, 1.5, 1.5));
        }
        p.setBrush(QColor(230, 160, 60));
        p.drawRect(QRectF(3, 5, 10, 5));
        break;
    case EditorPicture::Saturation:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawRect(QRectF(1, 6, 4, 8));
        p.setBrush(QColor(30, 170, 40));
        p.drawRect(QRectF(6, 3, 4, 11));
        p.setBrush(QColor(30, 60, 220));
        p.drawRect(QRectF(11, 0, 4, 14));
        break;
    case EditorPicture::Brightness:
        p.setPen(QPen(QColor(230, 150, 0), 1.5));
        // Each ray is drawn at (0,5)-(0,7) after translating to the sun's centre (8, 7.5) and
        // rotating by a 45-degree step. save and restore undo the translation and rotation for the
        // next ray.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 7.5);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 5), QPointF(0, 7));
            p.restore();
        }
        p.setBrush(QColor(255, 210, 40));
        p.drawEllipse(QRectF(4.5, 4, 7, 7));
        break;
    case EditorPicture::Contrast:
        p.setPen(kOutline);
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(1.5, 1, 13, 13));
        p.setBrush(kOutline);
        // The pie starts at 12 o'clock and spans 180 degrees counter-clockwise, darkening the left
        // half of the white disc.
        p.drawPie(QRectF(1.5, 1, 13, 13), 90 * 16, 180 * 16);
        break;
    case EditorPicture::Red:
        Disc(p, QColor(220, 30, 30));
        break;
    case EditorPicture::Green:
        Disc(p, QColor(30, 170, 40));
        break;
    case EditorPicture::Blue:
        Disc(p, QColor(30, 60, 220));
        break;
    case EditorPicture::Zoom:
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1, 1, 9, 9));
        p.setPen(QPen(QColor(120, 80, 40), 3));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14));
        break;
    case EditorPicture::Exit:
        p.setPen(kOutline);
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(1.5, 0.5, 8, 14));
        p.setBrush(kFolder);
        p.drawEllipse(QRectF(6.5, 7, 2, 2));
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(QPointF(10, 7.5), QPointF(13, 7.5));
        // The tip lies on the image's right edge at x = 16; whatever falls outside the image is
        // clipped.
        ArrowHead(p, {16, 7.5}, {12.5, 4}, {12.5, 11}, QColor(200, 40, 40));
        break;
    }
}

}  // namespace

QImage EditorToolbarPicture(EditorPicture picture) {
    // A new QImage has undefined contents, so the fill gives the transparent background that
    // undrawn pixels keep.
    QImage image(kEditorPictureWidth, kEditorPictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, picture);
    // Ends painting before the image is returned.
    painter.end();
    return image;
}
