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

    void setCaption(const QString& caption);  // shows at once
    QString caption() const { return caption_; }
    void setTextColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    Fill fill_;
    QString caption_;
    QColor textColour_ = Qt::black;
};
