/*
 * Paints its picture, tiled or once at the top left, then the caption elided in the middle to fit
 * to the right of a 2-pixel inset; setCaption may widen the label first.
 */
#include "player/panel_label.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace {
constexpr int kCaptionInset = 2;  // from the label's left edge
constexpr int kPanelEdge = 4;     // kept clear at the panel's right: its bevel
}  // namespace

PanelLabel::PanelLabel(const QPixmap& picture, Fill fill, QWidget* parent)
    : QWidget(parent), picture_(picture), fill_(fill) {}

void PanelLabel::setCaption(const QString& caption) {
    caption_ = caption;
    // Advances are fractional: the text is drawn whole only with the width rounded up.
    const int needed = kCaptionInset + qCeil(QFontMetricsF(font()).horizontalAdvance(caption));
    if (needed > width()) {
        // For a label at x 16 in a 221-wide panel the limit is 201; with no parent the label grows
        // to fit. The label never shrinks here.
        const int limit = parentWidget() != nullptr ? parentWidget()->width() - kPanelEdge - x() : needed;
        resize(std::max(width(), std::min(needed, limit)), height());
    }
    repaint();
}

QRect PanelLabel::captionRoom() const { return rect().adjusted(kCaptionInset, 0, 0, 0); }

QString PanelLabel::shownCaption() const {
    // Elision uses integer font metrics on the room left after the inset.
    return fontMetrics().elidedText(caption_, Qt::ElideMiddle, captionRoom().width());
}

void PanelLabel::setTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

void PanelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (fill_ == Fill::Tiled) {
        painter.drawTiledPixmap(rect(), picture_);
    } else {
        painter.drawPixmap(0, 0, picture_);
    }
    if (caption_.isEmpty()) return;
    painter.setPen(textColour_);
    painter.drawText(captionRoom(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownCaption());
}
