#pragma once
// Screenshots of the whole screen, of the foreground window and of a region dragged on a frozen
// picture of the screen. Each shot ends in the main window's shot canvas, with its scroll
// ranges set, and goes through AutoSaveShot.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

#include "app/capture_overlay.h"
#include "app/picture_saving.h"
#include "platform/files.h"

class Canvas;
class QScrollBar;
class QWidget;

// The pieces of the main window that a shot works on.
struct ShotView {
    QWidget* mainWindow = nullptr;
    Canvas* shotCanvas = nullptr;
    QScrollBar* horizontalBar = nullptr;
    QScrollBar* verticalBar = nullptr;
    std::function<void()> setScrollRanges;             // both maxima from canvas and frame sizes
    std::function<void(QWidget*)> overlayLoaded;       // the overlay while loaded, else null
    QString programFolder = ProgramFolder();           // where "config.ini" is read
};

// A region from its two dragged corners, in any order: the corners ordered, and the part that
// is copied, inset by 2 pixels on every side. Sizes of 4 pixels or less give an empty or
// negative copy.
struct RegionShot {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;  // right - left - 4, bottom - top - 4
    QRect copied() const { return QRect(left + 2, top + 2, width, height); }
};
RegionShot OrderRegion(int startX, int startY, int endX, int endY);

class ScreenCapture : public QObject {
    Q_OBJECT
public:
    explicit ScreenCapture(ShotView view, QObject* parent = nullptr);

    void CaptureFullScreen();
    void CaptureForegroundWindow();
    void BeginRegionCapture();  // returns at once; the mouse handlers below finish the shot

    // Mouse handlers of the overlay's canvas.
    void OnRegionDragStart(int x, int y);
    void OnRegionDragMove(int x, int y);
    void OnRegionDragEnd(int x, int y);
    void CancelRegionCapture();

    bool isOverlayLoaded() const;
    CaptureOverlay* overlay() const { return isOverlayLoaded() ? overlay_.data() : nullptr; }
    void unloadOverlay();

signals:
    // Once after every completed shot; nothing in the program depends on it.
    void shotTaken();

private:
    void loadOverlay(QWidget* owner);
    void resetScrollPositions();
    void setScrollRanges();
    void ShotTakenSignal();
    // Tells about a failed automatic save, once the shot is complete.
    void reportSave(const SaveOutcome& outcome);

    ShotView view_;
    QPointer<CaptureOverlay> overlay_;
    AutoSaveReporter saveReports_;
};
