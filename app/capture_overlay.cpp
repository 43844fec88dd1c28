#include "app/capture_overlay.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "app/global_state.h"
#include "platform/screen.h"

namespace {
// The outline of the region being chosen: 2 pixels wide, mid grey.
const QPen kOutlinePen(QColor(128, 128, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

OverlayCanvas::OverlayCanvas(QWidget* overlay) : Canvas(overlay) {
    setObjectName(QStringLiteral("OverlayCanvas"));
    setPen(kOutlinePen);
    setMouseTracking(true);  // moves without a button repaint the snapshot too
}

QImage OverlayCanvas::copyArea(const QRect& area) const {
    if (window()->isVisible()) return Canvas::copyArea(area);
    if (area.width() <= 0 || area.height() <= 0) return {};
    // The overlay is placed at the screen origin, so its canvas's place is a screen place.
    const QPoint origin = window()->pos() + pos() + area.topLeft();
    return ScreenArea(origin.x(), origin.y(), area.width(), area.height());
}

void OverlayCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && handlers_.leftPressed) handlers_.leftPressed(p.x(), p.y());
}

void OverlayCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (handlers_.moved) handlers_.moved(p.x(), p.y());
}

void OverlayCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && handlers_.leftReleased) {
        handlers_.leftReleased(p.x(), p.y());
    } else if (event->button() == Qt::RightButton && handlers_.rightReleased) {
        handlers_.rightReleased();
    }
}

CaptureOverlay::CaptureOverlay(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("CaptureOverlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A region is chosen whatever other window of the program is open: one of them being modal
    // must not leave the shown overlay blocked, a frozen screen that ignores the mouse.
    setWindowModality(Qt::ApplicationModal);
    canvas_ = new OverlayCanvas(this);
    OnCaptureOverlayCreated();
}

void CaptureOverlay::OnCaptureOverlayCreated() {
    MoveControl(*this, 0, 0, ScreenWidth(), ScreenHeight());
    MoveControl(*canvas_, 0, 0, ScreenWidth(), ScreenHeight());
    Globals().isDragging = 0;
}

void CaptureOverlay::closeEvent(QCloseEvent* event) {
    unloaded_ = true;  // deleted later; from now on it counts as not loaded
    QWidget::closeEvent(event);
}
