#pragma once
// The capture overlay: a borderless window over the whole screen, above other windows, whose
// canvas shows a frozen snapshot while a region is chosen on it. It exists only during a shot.
#include <QWidget>
#include <functional>

#include "platform/canvas.h"

// The overlay's canvas keeps no picture of its own: copying from it gives what the screen shows
// at its place. While the overlay is hidden that is the live screen; while it is shown, its
// frozen background with whatever outline is drawn over it.
class OverlayCanvas : public Canvas {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(int, int)> leftPressed;   // OnRegionDragStart
        std::function<void(int, int)> moved;         // OnRegionDragMove
        std::function<void(int, int)> leftReleased;  // OnRegionDragEnd
        std::function<void()> rightReleased;         // CancelRegionCapture
    };

    explicit OverlayCanvas(QWidget* overlay);
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    QImage copyArea(const QRect& area) const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Handlers handlers_;
};

class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    // Created hidden, already placed over the screen (OnCaptureOverlayCreated). `owner` may be
    // null. It deletes itself when closed.
    explicit CaptureOverlay(QWidget* owner = nullptr);

    void OnCaptureOverlayCreated();
    OverlayCanvas* canvas() const { return canvas_; }
    bool isUnloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OverlayCanvas* canvas_ = nullptr;
    bool unloaded_ = false;
};
