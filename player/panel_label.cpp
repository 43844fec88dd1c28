#include "player/panel_label.h"

#include <QPainter>

PanelLabel::PanelLabel(const QPixmap& picture, Fill fill, QWidget* parent)
    : QWidget(parent), picture_(picture), fill_(fill) {}

void PanelLabel::setCaption(const QString& caption) {
    caption_ = caption;
    repaint();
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
    painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     caption_);
}
