#pragma once
// A toolbar button with a drop-down arrow whose arrow only reports the click: the owner decides
// whether and where the menu opens.
#include <QToolButton>

class DropDownToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit DropDownToolButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void arrowClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool onArrow(const QPoint& point) const;
};
