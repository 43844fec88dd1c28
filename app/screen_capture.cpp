#include "app/screen_capture.h"

#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "app/capture_overlay.h"
#include "app/global_state.h"
#include "app/picture_saving.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/windows.h"

namespace {
// Time for the window system to take away what was hidden or minimised before the copy.
constexpr int kSettleMs = 300;
}

RegionShot OrderRegion(int startX, int startY, int endX, int endY) {
    RegionShot r;
    r.left = std::min(startX, endX);
    r.right = std::max(startX, endX);
    r.top = std::min(startY, endY);
    r.bottom = std::max(startY, endY);
    r.width = r.right - r.left - 4;
    r.height = r.bottom - r.top - 4;
    return r;
}

ScreenCapture::ScreenCapture(ShotView view, QObject* parent) : QObject(parent), view_(std::move(view)) {}

bool ScreenCapture::isOverlayLoaded() const { return overlay_ && !overlay_->isUnloaded(); }

void ScreenCapture::loadOverlay(QWidget* owner) {
    overlay_ = new CaptureOverlay(owner);  // deletes itself when unloaded
    // The overlay may outlive this object (it has no owner): its handlers check first.
    const QPointer<ScreenCapture> self(this);
    overlay_->canvas()->setHandlers({
        [self](int x, int y) { if (self) self->OnRegionDragStart(x, y); },
        [self](int x, int y) { if (self) self->OnRegionDragMove(x, y); },
        [self](int x, int y) { if (self) self->OnRegionDragEnd(x, y); },
        [self] { if (self) self->CancelRegionCapture(); },
    });
    if (view_.overlayLoaded) view_.overlayLoaded(overlay_);
}

void ScreenCapture::unloadOverlay() {
    if (!isOverlayLoaded()) return;
    overlay_->close();
    overlay_ = nullptr;
    if (view_.overlayLoaded) view_.overlayLoaded(nullptr);
}

void ScreenCapture::resetScrollPositions() {
    view_.horizontalBar->setValue(0);
    view_.verticalBar->setValue(0);
}

void ScreenCapture::setScrollRanges() {
    if (view_.setScrollRanges) view_.setScrollRanges();
}

void ScreenCapture::ShotTakenSignal() { emit shotTaken(); }

void ScreenCapture::reportSave(const SaveOutcome& outcome) {
    // Over the main window when it shows; a minimised one would hide the message with it.
    QWidget* main = view_.mainWindow;
    const bool shown = main && main->isVisible() && !main->isMinimized();
    saveReports_.report(outcome, shown ? main : nullptr);
}

void ScreenCapture::CaptureFullScreen() {
    Canvas& shot = *view_.shotCanvas;
    // The main window leaves the screen first.
    view_.mainWindow->setVisible(false);
    SettleWindows();
    SleepMs(kSettleMs);
    resetScrollPositions();
    if (!isOverlayLoaded()) loadOverlay(view_.mainWindow);
    // Copied from the hidden overlay: the live screen. The copy covers the whole canvas.
    MoveControl(shot, 0, 0, ScreenWidth(), ScreenHeight());
    CopyCanvasArea(*overlay_->canvas(), std::nullopt, shot);
    unloadOverlay();
    setScrollRanges();
    ShotTakenSignal();
    view_.mainWindow->setVisible(true);
    reportSave(AutoSaveShot(shot, view_.mainWindow, view_.programFolder));
}

void ScreenCapture::CaptureForegroundWindow() {
    Canvas& shot = *view_.shotCanvas;
    // Whoever minimised a window before the call gets it off the screen meanwhile.
    QRect rect;
    SettleWindows();
    SleepMs(kSettleMs);
    resetScrollPositions();
    if (!isOverlayLoaded()) loadOverlay(nullptr);
    // No active window: a 0 x 0 shot.
    rect = ForegroundWindowRect().value_or(QRect());
    const int width = rect.width();
    const int height = rect.height();
    // The overlay's canvas lies over the window's rectangle and is copied from there.
    OverlayCanvas& canvas = *overlay_->canvas();
    MoveControl(canvas, rect.left(), rect.top(), width, height);
    ClearCanvas(shot);
    MoveControl(shot, 0, 0, width, height);
    CopyCanvasArea(canvas, std::nullopt, shot);
    unloadOverlay();
    setScrollRanges();
    ShotTakenSignal();
    reportSave(AutoSaveShot(shot, view_.mainWindow, view_.programFolder));
}

void ScreenCapture::BeginRegionCapture() {
    resetScrollPositions();
    if (!isOverlayLoaded()) loadOverlay(nullptr);
    // The screen frozen as it is now, the main window included, with a cross pointer.
    // Our own windows first show what a menu that has just closed uncovered.
    OverlayCanvas& canvas = *overlay_->canvas();
    SettleWindows();
    canvas.setBackgroundPicture(ScreenSnapshot());
    overlay_->show();
    overlay_->raise();
    overlay_->activateWindow();
    canvas.setCursor(Qt::CrossCursor);
}

void ScreenCapture::OnRegionDragStart(int x, int y) {
    GlobalState& g = Globals();
    g.dragStartX = x;
    g.dragStartY = y;
    g.isDragging = 1;
}

void ScreenCapture::OnRegionDragMove(int x, int y) {
    if (!isOverlayLoaded()) return;
    OverlayCanvas& canvas = *overlay_->canvas();
    // The snapshot alone again: only where the last outline was.
    ClearCanvas(canvas);
    // The outline from the press point to here, while the button is down.
    GlobalState& g = Globals();
    if (g.isDragging == 1) DrawRectangle(canvas, g.dragStartX, g.dragStartY, x, y);
    // On the screen at once, the old outline's place and the new one's alone: a repaint of the
    // whole screen on every move would make the outline lag behind the pointer.
    canvas.refresh();
}

void ScreenCapture::OnRegionDragEnd(int x, int y) {
    if (!isOverlayLoaded()) return;
    GlobalState& g = Globals();
    // Every release completes a shot, from whatever start point is kept.
    g.isDragging = 0;
    // Top-left and bottom-right corners.
    const RegionShot region = OrderRegion(g.dragStartX, g.dragStartY, x, y);
    g.dragStartX = region.left;
    g.dragStartY = region.top;
    // The rectangle inside the outline, copied while the frozen picture is still shown.
    Canvas& shot = *view_.shotCanvas;
    MoveControl(shot, 0, 0, region.width, region.height);
    ClearCanvas(shot);
    CopyCanvasArea(*overlay_->canvas(), region.copied(), shot);
    // Saved before the overlay goes and the shot is signalled.
    overlay_->setVisible(false);
    overlay_->canvas()->unsetCursor();
    setScrollRanges();
    const SaveOutcome saved = AutoSaveShot(shot, view_.mainWindow, view_.programFolder);
    unloadOverlay();
    ShotTakenSignal();
    reportSave(saved);
}

void ScreenCapture::CancelRegionCapture() {
    if (!isOverlayLoaded()) return;
    overlay_->setVisible(false);
    overlay_->canvas()->unsetCursor();
    view_.mainWindow->setVisible(true);
    unloadOverlay();
}
