/*
 * Keeps the requested maximum exactly, even negative, while the bar's range stops at 0.
 */
#include "app/shot_scroll_bar.h"

#include <algorithm>

ShotScrollBar::ShotScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), maxPosition_(maximum()) {}

void ShotScrollBar::setMaxPosition(int maximum) {
    maxPosition_ = maximum;
    setRange(0, std::max(0, maximum));
}
