#include "editor/drop_down_tool_button.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

DropDownToolButton::DropDownToolButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::MenuButtonPopup);
}

QSize DropDownToolButton::sizeHint() const {
    QSize size = QToolButton::sizeHint();
    // Under a style sheet the hint leaves the arrow's part out, yet the arrow is drawn over the
    // right edge while the caption stays centred on the whole button: room for the arrow on both
    // sides keeps the caption clear of it.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(), size);
    const int arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).width();
    const int counted = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    if (arrow > counted) size.rwidth() += 2 * (arrow - counted);
    return size;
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
