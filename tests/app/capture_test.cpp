// Region shots on the capture overlay, driven by mouse events on its canvas; the region
// arithmetic. (Full-screen and window shots need a real screen: see the end-to-end test.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include "app/capture_overlay.h"
#include "app/global_state.h"
#include "app/screen_capture.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/screen.h"
#include "support/test_util.h"

namespace {

// OrderRegion sorts the two corners whichever way the drag went. Width and height are the spans
// less 4, the two outline pixels on each side, and copied() starts 2 pixels in. From 100,100 to
// 300,200 this gives 196 x 96, copied from 102,102.
TEST(OrderRegion, CornersInAnyOrderAndTheInset) {
    struct Case {
        int x1, y1, x2, y2;
        int left, top, right, bottom, width, height;
    };
    // A span of 4 gives 0 and shorter spans go negative, so a click gives -4 x -4. The corners
    // compare as signed numbers: -5 and 2 give width 7 - 4 = 3.
    const Case cases[] = {
        {100, 100, 300, 200, 100, 100, 300, 200, 196, 96},
        {300, 200, 100, 100, 100, 100, 300, 200, 196, 96},  // right to left, bottom to top
        {300, 100, 100, 200, 100, 100, 300, 200, 196, 96},
        {100, 200, 300, 100, 100, 100, 300, 200, 196, 96},
        {10, 10, 16, 16, 10, 10, 16, 16, 2, 2},        // 6 pixels: a 2 x 2 shot
        {10, 10, 14, 15, 10, 10, 14, 15, 0, 1},
        {50, 50, 50, 50, 50, 50, 50, 50, -4, -4},      // a click
        {-5, 3, 2, -1, -5, -1, 2, 3, 3, 0},            // signed comparison
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        const RegionShot r = OrderRegion(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.copied(), QRect(c.left + 2, c.top + 2, c.width, c.height));
    }
}

// A picture in which every pixel differs from its neighbours and none is the outline's grey.
QImage Pattern(int width, int height) {
    // Each channel cycles with a different period, so neighbours differ. Blue stays below 120, so
    // no pixel is the outline grey 128,128,128.
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x % 251, y % 241, (x * 7 + y * 3) % 120));
    return image;
}

// A stand-in for the main window's pieces, and a scratch program folder for "config.ini".
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt expects the runtime folder to exist and be owner-only. A scratch folder keeps the
        // test away from the user's own.
        qputenv("XDG_RUNTIME_DIR", dir_.file("run").toUtf8());
        QDir().mkpath(dir_.file("run"));
        QFile::setPermissions(dir_.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shot_ = new Canvas(&main_);
        MoveControl(*shot_, 0, 0, 30, 20);
        shot_->setBackgroundImage(Pattern(30, 20));
        // Both bars start at 7, so a test can see the capture put them back to 0.
        for (QScrollBar* bar : {&horizontal_, &vertical_}) {
            bar->setRange(0, 100);
            bar->setValue(7);
        }
        ShotView view;
        view.mainWindow = &main_;
        view.shotCanvas = shot_;
        view.horizontalBar = &horizontal_;
        view.verticalBar = &vertical_;
        // Counts the calls and keeps the canvas size at each one, which shows the ranges are set
        // once, after the canvas has been resized.
        view.setScrollRanges = [this] {
            ++rangesSet_;
            rangeSize_ = shot_->size();
        };
        // A QPointer, so an overlay that has been deleted reads as null.
        view.overlayLoaded = [this](QWidget* overlay) { mainKeeps_ = overlay; };
        view.programFolder = dir_.path();
        capture_ = std::make_unique<ScreenCapture>(view);
        // Reads the state at signal time: whether the overlay is already unloaded, and whether an
        // auto-saved file is already in the folder.
        QObject::connect(capture_.get(), &ScreenCapture::shotTaken, [this] {
            ++shots_;
            overlayGoneAtSignal_ = !capture_->isOverlayLoaded();
            savedAtSignal_ = !QDir(dir_.file("auto")).entryList(QDir::Files).isEmpty();
        });
        main_.show();
    }

    // Starts a region shot on an overlay whose canvas shows `frozen_` (640 x 400).
    OverlayCanvas& beginRegion() {
        // The overlay canvas is set to 640 x 400 with frozen_ as its background, so the shot
        // depends on this picture and not on the screen. The helper uses EXPECT, not ASSERT,
        // because it returns a reference.
        capture_->BeginRegionCapture();
        EXPECT_TRUE(capture_->isOverlayLoaded());
        OverlayCanvas& canvas = *capture_->overlay()->canvas();
        MoveControl(canvas, 0, 0, frozen_.width(), frozen_.height());
        canvas.setBackgroundImage(frozen_);
        return canvas;
    }
    static void Mouse(QWidget& target, QEvent::Type type, Qt::MouseButton button, int x, int y) {
        // A press carries its button as held, while moves and releases carry none. The overlay
        // must therefore follow the drag from its own state.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                          ? Qt::MouseButtons{} : Qt::MouseButtons{button};
        QMouseEvent event(type, QPointF(x, y), target.mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    void drag(OverlayCanvas& canvas, int x1, int y1, int x2, int y2) {
        Mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, x1, y1);
        // The first move goes to the midpoint, so the outline drawn there must be erased by the
        // last move.
        Mouse(canvas, QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, (y1 + y2) / 2);
        Mouse(canvas, QEvent::MouseMove, Qt::NoButton, x2, y2);
        Mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, x2, y2);
    }
    // Writes config.ini in the program folder so that shots are saved automatically into `folder`
    // as bmp.
    void autoSaveTo(const QString& folder) {
        QDir().mkpath(folder);
        const QString ini = dir_.file("config.ini");
        WriteIniValue(ini, "Save", "Method", "auto");
        WriteIniValue(ini, "Save", "Path", folder);
        WriteIniValue(ini, "Save", "Mode", "bmp");
    }

    ScratchDir dir_;
    QWidget main_;
    Canvas* shot_ = nullptr;
    QScrollBar horizontal_{Qt::Horizontal};
    QScrollBar vertical_{Qt::Vertical};
    std::unique_ptr<ScreenCapture> capture_;
    QImage frozen_ = Pattern(640, 400);
    int rangesSet_ = 0;
    QSize rangeSize_;
    int shots_ = 0;
    bool overlayGoneAtSignal_ = false;
    bool savedAtSignal_ = false;
    QPointer<QWidget> mainKeeps_;
};

TEST_F(CaptureTest, RegionShotCopiesTheInsetRectangleOfTheFrozenPicture) {
    autoSaveTo(dir_.file("auto"));
    OverlayCanvas& canvas = beginRegion();
    CaptureOverlay* overlay = capture_->overlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(overlay->pos(), QPoint(0, 0));
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(horizontal_.value(), 0);
    EXPECT_EQ(vertical_.value(), 0);
    EXPECT_EQ(mainKeeps_, overlay);  // the main window can close it on exit
    EXPECT_EQ(Globals().isDragging, 0);

    drag(canvas, 100, 100, 300, 200);
    EXPECT_EQ(shot_->size(), QSize(196, 96));
    // 102 = 100 + 2: the copy starts inside the outline, so no grey pixel reaches the shot.
    EXPECT_EQ(shot_->image(), frozen_.copy(102, 102, 196, 96));  // no outline pixel in it
    EXPECT_EQ(rangesSet_, 1);
    EXPECT_EQ(rangeSize_, QSize(196, 96));
    EXPECT_EQ(shots_, 1);
    EXPECT_TRUE(overlayGoneAtSignal_);
    EXPECT_TRUE(savedAtSignal_);  // saved before the signal
    const QStringList saved = QDir(dir_.file("auto")).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // The saved file holds exactly the bytes CanvasPictureBytes gives for the shot canvas.
    EXPECT_EQ(ReadWholeFile(dir_.file("auto/") + saved[0]), CanvasPictureBytes(*shot_));
    const GlobalState& g = Globals();
    EXPECT_EQ(QPoint(g.dragStartX, g.dragStartY), QPoint(100, 100));  // a later bare release starts here
    EXPECT_EQ(g.isDragging, 0);
    EXPECT_FALSE(capture_->isOverlayLoaded());
    EXPECT_EQ(mainKeeps_, nullptr);
}

TEST_F(CaptureTest, RegionDraggedBackwardsGivesTheSameShot) {
    OverlayCanvas& canvas = beginRegion();
    drag(canvas, 300, 200, 100, 100);
    EXPECT_EQ(shot_->image(), frozen_.copy(102, 102, 196, 96));
    // The finished overlay is deleted later. Running the pending deletes first leaves a single
    // overlay for the next region.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OverlayCanvas& again = beginRegion();
    drag(again, 300, 100, 100, 200);
    EXPECT_EQ(shot_->image(), frozen_.copy(102, 102, 196, 96));
}

TEST_F(CaptureTest, OutlineIsGreyTwoPixelsAndOnlyWhileDragging) {
    OverlayCanvas& canvas = beginRegion();
    // No button down: the snapshot alone.
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, 200, 150);
    // A move with no press draws nothing over the snapshot.
    EXPECT_EQ(canvas.image(), frozen_);
    Mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, 250, 180);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, 300, 200);
    const QImage shown = canvas.image();
    const QColor grey(128, 128, 128);
    // Only the latest outline: the earlier one is gone.
    EXPECT_EQ(shown.pixelColor(250, 150), frozen_.pixelColor(250, 150));
    EXPECT_EQ(shown.copy(0, 0, 640, 98), frozen_.copy(0, 0, 640, 98));
    // The outline covers two pixels across each side, grey; inside, the snapshot.
    int greyAcrossLeft = 0;
    for (int x = 96; x < 106; ++x) greyAcrossLeft += shown.pixelColor(x, 150) == grey;
    EXPECT_EQ(greyAcrossLeft, 2);
    int greyAcrossBottom = 0;
    for (int y = 195; y < 205; ++y) greyAcrossBottom += shown.pixelColor(200, y) == grey;
    EXPECT_EQ(greyAcrossBottom, 2);
    // The area inside the outline is untouched, and it is the same rectangle the release then
    // copies.
    EXPECT_EQ(shown.copy(102, 102, 196, 96), frozen_.copy(102, 102, 196, 96));
    Mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, 300, 200);
    EXPECT_EQ(shot_->image(), frozen_.copy(102, 102, 196, 96));
}

TEST_F(CaptureTest, RightButtonCancelsAndKeepsTheShot) {
    const QImage before = shot_->image();
    // The window is hidden first, to show that cancelling brings the main window back.
    main_.hide();
    OverlayCanvas& canvas = beginRegion();
    QPointer<CaptureOverlay> overlay = capture_->overlay();
    Mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, 200, 200);
    Mouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, 200, 200);
    EXPECT_TRUE(capture_->isOverlayLoaded());  // the press does nothing
    Mouse(canvas, QEvent::MouseButtonRelease, Qt::RightButton, 200, 200);
    // The right button cancels on release.
    EXPECT_FALSE(capture_->isOverlayLoaded());
    EXPECT_TRUE(main_.isVisible());
    EXPECT_EQ(shot_->image(), before);
    EXPECT_EQ(shots_, 0);
    EXPECT_EQ(rangesSet_, 0);
    EXPECT_EQ(Globals().isDragging, 1);  // left as it was; the next overlay clears it
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    beginRegion();
    EXPECT_EQ(Globals().isDragging, 0);
    capture_->CancelRegionCapture();
}

TEST_F(CaptureTest, ClickAndTinyDragsCompleteWithoutReadingOutside) {
    struct Case {
        int x1, y1, x2, y2;
        QSize size;
    };
    // Negative sizes end as a 0 x 0 shot: a click gives -4 x -4, and a 3-pixel span gives -1. At
    // 636,396 a copy would start at 638,398, two pixels from the edge, but the empty size means
    // nothing is read.
    const Case cases[] = {
        {50, 50, 50, 50, {0, 0}},     // a click: -4 x -4
        {10, 10, 16, 16, {2, 2}},     // 6 pixels
        {0, 0, 3, 3, {0, 0}},         // at the corner of the overlay
        {636, 396, 639, 399, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        const int shotsBefore = shots_;
        OverlayCanvas& canvas = beginRegion();
        drag(canvas, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(shot_->size(), c.size);
        if (!c.size.isEmpty()) {
            // Only a non-empty shot has pixels to compare; the 10..16 case copies 2 x 2 from
            // 12,12.
            EXPECT_EQ(shot_->image(), frozen_.copy(c.x1 + 2, c.y1 + 2, c.size.width(), c.size.height()));
        }
        // Even an empty shot signals once and closes the overlay.
        EXPECT_EQ(shots_, shotsBefore + 1);
        EXPECT_FALSE(capture_->isOverlayLoaded());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CaptureTest, ReleaseWithoutPressUsesTheKeptStartPoint) {
    OverlayCanvas& first = beginRegion();
    drag(first, 120, 80, 220, 140);  // leaves the top-left corner 120, 80
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OverlayCanvas& canvas = beginRegion();
    // A release with no press uses the start point kept from the last drag, 120,80. That gives 330
    // - 120 - 4 = 206 by 230 - 80 - 4 = 146, copied from 122,82.
    Mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, 330, 230);
    EXPECT_EQ(shot_->size(), QSize(206, 146));
    EXPECT_EQ(shot_->image(), frozen_.copy(122, 82, 206, 146));
}

TEST_F(CaptureTest, ManualSavingBringsTheMainWindowBack) {
    // No auto saving is configured here, so saving is manual and the minimised main window is
    // restored for it.
    main_.setWindowState(Qt::WindowMinimized);
    OverlayCanvas& canvas = beginRegion();
    drag(canvas, 100, 100, 300, 200);
    EXPECT_EQ(main_.windowState(), Qt::WindowNoState);
}

TEST_F(CaptureTest, FullScreenShotReusesAnOpenRegionOverlay) {
    // The expected shot size is the screen size, so the test needs one.
    if (ScreenWidth() <= 0) GTEST_SKIP() << "needs a screen size";
    OverlayCanvas& canvas = beginRegion();
    Mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, 300, 200);
    const QImage shown = canvas.image();  // frozen picture with the outline
    // The shot is taken while a region overlay is open. The top-left 640 x 400 of the shot equals
    // the overlay's picture, outline included, so the frozen picture is reused.
    capture_->CaptureFullScreen();
    EXPECT_EQ(shot_->size(), QSize(ScreenWidth(), ScreenHeight()));
    EXPECT_EQ(shot_->image().copy(0, 0, 640, 400), shown);
    EXPECT_FALSE(capture_->isOverlayLoaded());
    EXPECT_TRUE(main_.isVisible());
    EXPECT_EQ(shots_, 1);
}

}  // namespace
