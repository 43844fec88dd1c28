#include "editor/drop_down_tool_button.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

DropDownToolButton::DropDownToolButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::MenuButtonPopup);
}

bool DropDownToolButton::onArrow(const QPoint& point) const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).contains(point);
}

void DropDownToolButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && onArrow(event->position().toPoint())) {
        event->accept();
        emit arrowClicked();
        return;
    }
    QToolButton::mousePressEvent(event);
}
