#pragma once
// A scroll bar of the picture view. Its maximum position follows the canvas and may be 3 or
// less, even negative for a small canvas. The bar keeps that number exactly; what it shows and
// lets the user move runs from 0 to the maximum, and is empty when the maximum is 0 or less, so
// position 0 is always a valid position.
#include <QScrollBar>

class ShotScrollBar : public QScrollBar {
    Q_OBJECT
public:
    ShotScrollBar(Qt::Orientation orientation, QWidget* parent);

    void setMaxPosition(int maximum);
    int maxPosition() const { return maxPosition_; }

private:
    int maxPosition_;
};
