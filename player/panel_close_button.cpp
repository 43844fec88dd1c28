/*
 * A QAbstractButton that paints one of two pictures made once at construction; enter and leave
 * events flip hovered_ and ask for a repaint.
 */
#include "player/panel_close_button.h"

#include <QPainter>

#include "player/panel_art.h"

PanelCloseButton::PanelCloseButton(QWidget* parent)
    : QAbstractButton(parent), normal_(CloseButtonPicture(false)), highlighted_(CloseButtonPicture(true)) {
    // Clicking it never takes the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void PanelCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, hovered_ ? highlighted_ : normal_);
}

void PanelCloseButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PanelCloseButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
