#pragma once
// A label of the control panel: a picture as its background (tiled, or once at its top left),
// with an optional caption over it.
#include <QPixmap>
#include <QString>
#include <QWidget>

class PanelLabel : public QWidget {
    Q_OBJECT
public:
    enum class Fill { Once, Tiled };

    PanelLabel(const QPixmap& picture, Fill fill, QWidget* parent);

    // Shows at once. A caption wider than the label widens it, nearly as far as the panel's right edge;
    // one that is wider still is shortened in the middle.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // The caption as drawn, and the room the label gives it.
    QString shownCaption() const;
    QRect captionRoom() const;
    void setTextColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    Fill fill_;
    QString caption_;
    QColor textColour_ = Qt::black;
};
