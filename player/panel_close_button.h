#pragma once
// The panel's close button: one picture, and another while the pointer is over it.
#include <QAbstractButton>
#include <QPixmap>

class PanelCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelCloseButton(QWidget* parent);
    bool isHighlighted() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap normal_;
    QPixmap highlighted_;
    bool hovered_ = false;
};
