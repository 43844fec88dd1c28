/*
 * Draws the main toolbar's pictures in code. ToolbarPicture makes a new transparent 16 x 15 image,
 * opens a QPainter on it and passes the painter to the drawing helper its index selects. The
 * helpers share one palette and three building blocks: Box for pixel-exact bordered rectangles,
 * Polygon for outlined shapes, and Sheet for a page with a folded corner. Every call gets a new
 * painter, so render hints, pens and composition modes set by one helper never reach another
 * picture.
 */
#include "app/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

const QColor kOutline(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 96, 192);
const QColor kLightBlue(120, 170, 230);
const QColor kGreen(32, 160, 64);
const QColor kDarkGreen(16, 96, 32);
const QColor kRed(224, 32, 32);
const QColor kDarkRed(144, 16, 16);
const QColor kYellow(240, 200, 48);
const QColor kGrey(112, 112, 112);
const QColor kLightGrey(208, 208, 208);

// Pixel-exact rectangle with a one-pixel border (no antialiasing).
void Box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& border) {
    // The border colour fills the whole rectangle, and the fill then covers all of it except the
    // outer ring, so the border is exactly one pixel wide. For example, Box(p, 0, 2, 7, 3, ...)
    // leaves a 5 x 1 fill at (1, 3).
    p.fillRect(x, y, w, h, border);
    p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
}

void Polygon(QPainter& p, const QPolygonF& points, const QColor& fill, const QColor& border) {
    // The callers use half-pixel coordinates, which put this one-pixel outline on pixel centres
    // when antialiasing is on.
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPolygon(points);
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& p, int x, int y, int w, int h) {
    Box(p, x, y, w, h, kPaper, kOutline);
    // Source mode writes the transparent colour itself, alpha included, so the 4 x 4 corner is
    // cleared. Under SourceOver, a transparent fill would leave those pixels unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(x + w - 4, y, 4, 4, Qt::transparent);
    // Blending is restored, so the fold lines and anything the caller draws next mix normally.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The fold is a vertical line down the cleared square's left edge and a horizontal line along
    // its bottom row. For BlankPage these fall at x = 10 and y = 3.
    p.fillRect(x + w - 4, y, 1, 4, kOutline);
    p.fillRect(x + w - 4, y + 3, 4, 1, kOutline);
}

void BlankPage(QPainter& p) { Sheet(p, 2, 0, 12, 15); }

void OpenFolder(QPainter& p) {
    Box(p, 0, 2, 7, 3, kYellow, kOutline);
    Box(p, 0, 4, 14, 10, kYellow, kOutline);
    Polygon(p, QPolygonF({{2.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {0.5, 13.5}}),
            QColor(250, 224, 110), kOutline);
}

void Floppy(QPainter& p) {
    Box(p, 1, 0, 14, 15, kBlue, kOutline);
    Box(p, 4, 1, 8, 5, kLightGrey, kOutline);  // shutter
    p.fillRect(9, 2, 2, 3, kGrey);
    Box(p, 3, 8, 10, 7, kPaper, kOutline);  // label
    p.fillRect(5, 10, 6, 1, kLightBlue);
    p.fillRect(5, 12, 6, 1, kLightBlue);
}

void CopySheets(QPainter& p) {
    Sheet(p, 0, 0, 10, 11);
    // The second sheet is drawn last, so it covers the first sheet's lower right corner. It ends
    // at x 16 and y 15, the picture's very edge.
    Sheet(p, 6, 4, 10, 11);
}

void Clipboard(QPainter& p) {
    Box(p, 1, 1, 12, 14, QColor(176, 120, 64), kOutline);
    Box(p, 4, 0, 6, 3, kLightGrey, kOutline);
    Box(p, 3, 4, 8, 9, kPaper, kOutline);
}

void Printer(QPainter& p) {
    Box(p, 3, 0, 10, 6, kPaper, kOutline);
    Box(p, 0, 5, 16, 7, kLightGrey, kOutline);
    p.fillRect(12, 7, 2, 1, kGreen);
    Box(p, 3, 10, 10, 5, kPaper, kOutline);
}

void Magnifier(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(6, 6), 4.5, 4.5);
    p.setPen(QPen(QColor(120, 72, 32), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 13.5));
}

// A thick arrow pointing left (or right when mirrored).
void Arrow(QPainter& p, bool pointsRight, const QColor& fill) {
    QPolygonF arrow({{1.5, 7}, {7.5, 1.5}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 9.5}, {7.5, 9.5}, {7.5, 12.5}});
    if (pointsRight) {
        // Mirroring about x = 8 keeps the arrow in the same span: the tip at 1.5 moves to 14.5,
        // and the tail at 14.5 moves to 1.5.
        for (QPointF& point : arrow) point.setX(16 - point.x());
    }
    p.setRenderHint(QPainter::Antialiasing);
    Polygon(p, arrow, fill, kOutline);
}

void DashedRegion(QPainter& p) {
    // A marching-ants rectangle: two pixels on, two off, all the way round.
    const int left = 0, top = 0, right = 15, bottom = 14;
    // One counter runs across all four sides, so the on-off rhythm carries on around the corners
    // instead of restarting on each side.
    int step = 0;
    auto dot = [&](int x, int y) {
        // Steps 0 and 1 draw, steps 2 and 3 skip, and steps 4 and 5 draw again.
        if ((step++ / 2) % 2 == 0) p.fillRect(x, y, 1, 1, kOutline);
    };
    // Each side stops one pixel short of its end corner, and the next side starts on that corner.
    // This way each of the 58 border pixels is visited once.
    for (int x = left; x < right; ++x) dot(x, top);
    for (int y = top; y < bottom; ++y) dot(right, y);
    for (int x = right; x > left; --x) dot(x, bottom);
    for (int y = bottom; y > top; --y) dot(left, y);
    // The cross of the selection pointer in the middle.
    p.fillRect(7, 4, 2, 7, kRed);
    p.fillRect(4, 6, 8, 2, kRed);
}

void PlayTriangle(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    Polygon(p, QPolygonF({{3.5, 1.5}, {14, 7.5}, {3.5, 13.5}}), kGreen, kDarkGreen);
}

void RecordDot(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDarkRed, 1));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 7.5), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 170));
    p.drawEllipse(QPointF(6, 5.5), 1.6, 1.6);
}

void Gear(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(8, 7.5);
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        // There are eight teeth, one every 45 degrees. Each tooth is a trapezoid reaching from
        // radius 4 out to 7.2, a little narrower at its tip, and its base lies inside the body
        // circle of radius 5.2.
        const double angle = tooth * M_PI / 4;
        const QPointF along(std::cos(angle), std::sin(angle));
        const QPointF across(-along.y(), along.x());
        gear.addPolygon(QPolygonF({centre + along * 4 + across * 1.6, centre + along * 7.2 + across * 1.4,
                                   centre + along * 7.2 - across * 1.4, centre + along * 4 - across * 1.6}));
        gear.closeSubpath();
    }
    gear.addEllipse(centre, 5.2, 5.2);
    gear.setFillRule(Qt::WindingFill);
    QPainterPath hole;
    hole.addEllipse(centre, 2.2, 2.2);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(150, 150, 160));
    // simplified() merges the overlapping teeth and body into one outline, so the pen draws only
    // the outer edge and not the inner seams. Subtracting the hole then cuts the 2.2-radius centre
    // out.
    p.drawPath(gear.simplified().subtracted(hole));
}

void Eraser(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // Tilted block: the rubber end in pink, the sleeve in blue.
    Polygon(p, QPolygonF({{1.5, 10}, {6, 5.5}, {10, 9.5}, {5.5, 14}}), QColor(240, 128, 160), kOutline);
    // Both parts share the edge from (6, 5.5) to (10, 9.5), so the sleeve meets the rubber end
    // with no gap.
    Polygon(p, QPolygonF({{6, 5.5}, {11, 0.5}, {15, 4.5}, {10, 9.5}}), kBlue, kOutline);
}

void StopSquare(QPainter& p) { Box(p, 2, 1, 12, 12, kDarkRed, kOutline); }

void Window(QPainter& p) {
    Box(p, 0, 1, 16, 13, kPaper, kBlue);
    p.fillRect(1, 2, 14, 3, kBlue);
    p.fillRect(12, 3, 2, 1, kPaper);  // close box
    p.fillRect(2, 7, 8, 1, kLightGrey);
    p.fillRect(2, 9, 11, 1, kLightGrey);
}

void Pencil(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    Polygon(p, QPolygonF({{1, 14}, {2.5, 9.5}, {11.5, 0.5}, {15, 4}, {6, 13}}), kYellow, kOutline);
    // The tip reuses three of the body's corner points and is drawn afterwards, so it covers the
    // body's end.
    Polygon(p, QPolygonF({{1, 14}, {2.5, 9.5}, {6, 13}}), QColor(240, 210, 170), kOutline);
}

void ExitDoor(QPainter& p) {
    // Door frame, the open door panel (its colour is unique to this picture), a knob, and an
    // arrow leading out.
    p.fillRect(1, 0, 10, 15, QColor(72, 48, 24));
    // This is a plain fillRect with no antialiasing, and a QColor built from an RGB value is
    // opaque, so every panel pixel keeps exactly kExitDoorColour.
    p.fillRect(2, 1, 8, 14, QColor(kExitDoorColour));
    p.fillRect(8, 7, 1, 2, kYellow);
    // The green block and the tapering columns at x 13 to 15 form an arrow pointing right, out
    // past the frame.
    p.fillRect(11, 6, 3, 3, kGreen);
    p.fillRect(13, 4, 1, 7, kGreen);
    p.fillRect(14, 5, 1, 5, kGreen);
    p.fillRect(15, 7, 1, 1, kGreen);
}

void Monitor(QPainter& p) {
    Box(p, 0, 0, 16, 11, kLightBlue, QColor(64, 64, 64));
    p.fillRect(2, 2, 12, 7, kBlue);
    p.fillRect(3, 3, 5, 2, kLightBlue);  // a window on the screen
    p.fillRect(6, 11, 4, 2, kGrey);
    p.fillRect(3, 13, 10, 2, QColor(64, 64, 64));
}

void Information(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(16, 56, 136), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 7.5), 6.8, 6.8);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(7, 3, 2, 2, kPaper);
    p.fillRect(7, 6, 2, 6, kPaper);
    p.fillRect(6, 6, 1, 1, kPaper);
    p.fillRect(6, 11, 4, 1, kPaper);
}

void PaintBrush(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(139, 90, 43), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 0.5), QPointF(8.5, 6.5));  // handle
    p.setPen(QPen(kGrey, 3));
    p.drawLine(QPointF(8.5, 6.5), QPointF(6.5, 8.5));  // ferrule
    Polygon(p, QPolygonF({{5, 7.5}, {8, 10.5}, {4, 14.5}, {0.5, 14.5}, {1.5, 11}}), kRed, kDarkRed);
}

}  // namespace

QImage ToolbarPicture(int index) {
    // Any index outside 0 to 20 gives a null image, and nothing is drawn.
    if (index < 0 || index >= kToolbarPictureCount) return {};
    QImage image(kToolbarPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so the ground is cleared to transparent before
    // drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The case order fixes which picture each index gives. Cases 7 and 9 are the same arrow,
    // facing left and right.
    switch (index) {
    case 0: BlankPage(p); break;
    case 1: OpenFolder(p); break;
    case 2: Floppy(p); break;
    case 3: CopySheets(p); break;
    case 4: Clipboard(p); break;
    case 5: Printer(p); break;
    case 6: Magnifier(p); break;
    case 7: Arrow(p, false, kLightBlue); break;
    case 8: DashedRegion(p); break;
    case 9: Arrow(p, true, kLightBlue); break;
    case 10: PlayTriangle(p); break;
    case 11: RecordDot(p); break;
    case 12: Gear(p); break;
    case 13: Eraser(p); break;
    case 14: StopSquare(p); break;
    case 15: Window(p); break;
    case 16: Pencil(p); break;
    case 17: ExitDoor(p); break;
    case 18: Monitor(p); break;
    case 19: Information(p); break;
    case 20: PaintBrush(p); break;
    }
    return image;
}
