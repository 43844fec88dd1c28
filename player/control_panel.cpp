/*
 * Builds the panel's child widgets at fixed places and, through an event filter on the title
 * strip, lets the left button drag the panel about its parent. A press records the offset between
 * pointer and panel. Each move and the release then place the panel at pointer minus offset,
 * clamped to the parent, and the release ends the drag.
 */
#include "player/control_panel.h"

#include <QMouseEvent>
#include <algorithm>

#include "player/panel_art.h"

namespace {

PanelLabel* TextLabel(const QPixmap& texture, const QString& caption, QRect place, QWidget* parent) {
    auto* label = new PanelLabel(texture, PanelLabel::Fill::Tiled, parent);
    label->setGeometry(place);
    label->setCaption(caption);
    return label;
}

}  // namespace

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    resize(221, 79);
    QFont font = this->font();
    // Set before the labels are created, so they inherit it and setCaption measures their captions
    // in this font.
    font.setPixelSize(12);
    setFont(font);

    // Created back to front: the body lies behind the texts and the bar, the title end and the
    // close button over the right end of the title strip.
    body_ = new PanelLabel(PanelBodyPicture(), PanelLabel::Fill::Once, this);
    body_->setGeometry(0, 18, 221, 61);

    titleStrip_ = new PanelLabel(TitleStripPicture(), PanelLabel::Fill::Once, this);
    titleStrip_->setGeometry(0, 0, 176, 21);
    titleStrip_->setCaption(QStringLiteral("录像播放器"));
    titleStrip_->setTextColour(Qt::white);
    titleStrip_->setCursor(Qt::SizeAllCursor);
    titleStrip_->installEventFilter(this);

    // It covers the strip's right end from x 131 to 176 and, being made later, lies above it.
    titleEnd_ = new PanelLabel(TitleEndPicture(), PanelLabel::Fill::Once, this);
    titleEnd_->setGeometry(131, 0, 90, 21);

    closeButton_ = new PanelCloseButton(this);
    closeButton_->setGeometry(184, 0, 18, 18);
    connect(closeButton_, &QAbstractButton::clicked, this, &ControlPanel::closeClicked);

    const QPixmap texture = LabelTexturePicture();
    fileNameLabel_ = TextLabel(texture, QStringLiteral("文件名："), {16, 22, 190, 18}, this);
    totalTimeLabel_ = TextLabel(texture, QStringLiteral("总时间：00:00"), {16, 40, 86, 16}, this);
    currentTimeCaption_ = TextLabel(texture, QStringLiteral("当前时间："), {111, 40, 57, 16}, this);
    currentTimeLabel_ = TextLabel(texture, QStringLiteral("00:00"), {170, 40, 40, 16}, this);

    progressBar_ = new PlaybackProgressBar(this);
    progressBar_->setGeometry(13, 56, 195, 14);
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != titleStrip_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons fall through to the normal handling and start no drag.
        if (mouse->button() != Qt::LeftButton) break;
        onTitleStripPressed(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (!dragging_) break;
        followDrag(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        // The release also moves the panel to its last point before the drag ends.
        if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        followDrag(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        dragging_ = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ControlPanel::onTitleStripPressed(QPoint globalPos) {
    dragging_ = true;
    // Example: a press at global (500, 300) with the panel at (100, 50) gives an offset of (400,
    // 250); a move to (520, 310) then places the panel at (120, 60).
    dragOffset_ = globalPos - pos();
}

void ControlPanel::followDrag(QPoint globalPos) {
    QPoint place = globalPos - dragOffset_;
    if (const QWidget* parent = parentWidget()) {
        // The panel stays wholly inside the player's window.
        place.setX(std::clamp(place.x(), 0, std::max(0, parent->width() - width())));
        place.setY(std::clamp(place.y(), 0, std::max(0, parent->height() - height())));
    }
    move(place);
}
