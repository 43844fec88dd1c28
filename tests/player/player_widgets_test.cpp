/*
 * Drives the player's widgets inside a running QApplication. The canvas paints bottom-up screen
 * pictures and the cursor picture into its image. The control panel has fixed geometry, captions,
 * a close button, a progress bar and a draggable title strip. The frameless player window docks
 * the panel and passes closes on to the shared player state. Screens come from TestScreen in the
 * recording fixture, and Pixel reads them back the same way, so canvas pixels are compared with
 * the source bytes rather than with hand-written colours. Events are delivered synchronously with
 * QApplication::sendEvent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>

#include "platform/picture.h"
#include "player/control_panel.h"
#include "player/player_canvas.h"
#include "player/player_globals.h"
#include "player/player_window.h"
#include "player/pointer_image.h"
#include "support/recording_fixture.h"

namespace {

// Reads pixel (x, y), counted from the top, out of a BMP-style screen. Width and height are
// little-endian int32 values at offsets 18 and 22, and the pixels begin after the 54-byte header.
// Rows run from the bottom up, so row y is stored at height - 1 - y. For a 5 x 3 screen the stride
// is 16, and pixel (0, 0) lies at 54 + 16 * 2 = 86.
QRgb Pixel(const ByteBlock& screen, int x, int y) {
    const int width = ReadLE<std::int32_t>(screen.data() + 18);
    const int height = ReadLE<std::int32_t>(screen.data() + 22);
    const std::uint8_t* p =
        screen.data() + 54 + std::size_t(ScreenStride(width)) * std::size_t(height - 1 - y) + 3 * std::size_t(x);
    // Each pixel is stored as blue, green, red, so the bytes are read in reverse order.
    return qRgb(p[2], p[1], p[0]);
}

TEST(PlayerCanvas, DrawsBottomUpRowsTopDownAndSkipsPadding) {
    // 5 pixels of 3 bytes make 15 bytes, padded to a stride of 16. Byte 15 of each row is
    // therefore padding, and filling it with 0xab shows that the canvas never takes it for a
    // pixel.
    ByteBlock screen = TestScreen(5, 3, 99);
    // Padding bytes that must never show.
    for (int row = 0; row < 3; ++row) screen[54 + 16 * row + 15] = 0xab;
    QWidget parent;
    PlayerCanvas canvas(&parent);
    canvas.resize(5, 3);
    canvas.drawPictureBytes(screen, 5, 3);
    ASSERT_EQ(canvas.image().size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The canvas image is opaque, so each expected colour gets a full alpha byte.
            EXPECT_EQ(canvas.image().pixel(x, y), Pixel(screen, x, y) | 0xff000000u) << x << "," << y;
        }
    }
}

TEST(PlayerCanvas, ClipsToTheGivenSizeAndToItself) {
    const ByteBlock screen = TestScreen(8, 6, 5);
    QWidget parent;
    PlayerCanvas canvas(&parent);
    canvas.resize(10, 10);
    // The screen is 8 x 6, but only its top-left 4 x 2 is drawn, and the rest of the 10 x 10
    // canvas stays black.
    canvas.drawPictureBytes(screen, 4, 2);
    EXPECT_EQ(canvas.image().pixel(3, 1), Pixel(screen, 3, 1) | 0xff000000u);
    EXPECT_EQ(canvas.image().pixel(4, 1), qRgb(0, 0, 0)) << "beyond the width drawn";
    EXPECT_EQ(canvas.image().pixel(3, 2), qRgb(0, 0, 0)) << "beyond the height drawn";
    // A picture whose bytes are fewer than its header promises is not drawn at all.
    const ByteBlock cut(screen.begin(), screen.end() - 1);
    canvas.resize(8, 6);
    canvas.drawPictureBytes(cut, 8, 6);
    // The bottom-left pixel would come from the first pixel row in the file; it stays black
    // because the short picture is skipped as a whole.
    EXPECT_EQ(canvas.image().pixel(0, 5), qRgb(0, 0, 0));
}

TEST(PointerImage, IsACursorFileOfThe326BytesDescribed) {
    const ByteView cur = PointerImageBytes();
    // A cursor file: the 6-byte header and the 16-byte directory entry make 22, plus the 304 bytes
    // of image data at offset 22, gives 326 bytes.
    ASSERT_EQ(cur.size(), 326u);
    EXPECT_EQ(ReadLE<std::uint16_t>(cur.data() + 2), 2);   // cursor
    EXPECT_EQ(ReadLE<std::uint16_t>(cur.data() + 4), 1);   // one image
    EXPECT_EQ(cur[6], 32);
    EXPECT_EQ(cur[7], 32);
    EXPECT_EQ(ReadLE<std::uint16_t>(cur.data() + 10), 0);  // hotspot
    EXPECT_EQ(ReadLE<std::uint16_t>(cur.data() + 12), 0);
    EXPECT_EQ(ReadLE<std::uint32_t>(cur.data() + 14), 304u);
    EXPECT_EQ(ReadLE<std::uint32_t>(cur.data() + 18), 22u);
    EXPECT_EQ(ReadLE<std::int32_t>(cur.data() + 26), 32);
    // The bitmap header gives twice the 32-pixel height, as cursor images do, because the colour
    // mask and the transparency mask are stacked.
    EXPECT_EQ(ReadLE<std::int32_t>(cur.data() + 30), 64);
    EXPECT_EQ(ReadLE<std::uint16_t>(cur.data() + 36), 1);  // 1 bit per pixel
}

TEST(PointerImage, DrawsAnArrowWithItsTipAtThePlace) {
    // If LoadPicture cannot read the bytes it gives nothing, and the test stops here.
    const std::optional<Picture> pointer = LoadPicture(PointerImageBytes());
    ASSERT_TRUE(pointer.has_value());
    const QRgb ground = qRgb(0x60, 0x40, 0x20);
    const ByteBlock screen = [&] {
        ByteBlock s = TestScreen(40, 40, 0);
        // FillRect takes blue, green, red, so this fill reads back as qRgb(0x60, 0x40, 0x20).
        FillRect(s, 0, 0, 40, 40, 0x20, 0x40, 0x60);
        return s;
    }();
    QWidget parent;
    PlayerCanvas canvas(&parent);
    canvas.resize(40, 40);
    canvas.drawPictureBytes(screen, 40, 40);
    canvas.drawPicture(*pointer, 7, 5);

    const QImage& image = canvas.image();
    EXPECT_EQ(image.pixel(7, 5), qRgb(0, 0, 0)) << "the tip is outline";
    // Inversion gives 0xff - 0x60 = 0x9f, 0xff - 0x40 = 0xbf and 0xff - 0x20 = 0xdf.
    EXPECT_EQ(image.pixel(8, 7), qRgb(0x9f, 0xbf, 0xdf)) << "the inside inverts";
    EXPECT_EQ(image.pixel(6, 5), ground);
    QRect changed;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Joins each changed pixel into one bounding rectangle.
            if (image.pixel(x, y) != ground) changed |= QRect(x, y, 1, 1);
        }
    }
    // With the tip at (7, 5), the arrow covers columns 7 to 17 and rows 5 to 23.
    EXPECT_EQ(changed, QRect(7, 5, 11, 19)) << "an arrow 11 wide and 19 high";

    // Partly or wholly outside the canvas: clipped, nothing else touched.
    canvas.drawPictureBytes(screen, 40, 40);
    // At x = -3 the arrow's first three columns fall left of the canvas. Its rows from y = 30 run
    // past row 39 and are cut at the bottom.
    canvas.drawPicture(*pointer, -3, 30);
    canvas.drawPicture(*pointer, -40, -40);
    // These two placements lie wholly outside the canvas, and they must change no pixel.
    canvas.drawPicture(*pointer, 32767, 32767);
    // Canvas column 0 shows the arrow's column 3: outline in its row 3, inside in its row 4.
    EXPECT_EQ(canvas.image().pixel(0, 33), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.image().pixel(0, 34), qRgb(0x9f, 0xbf, 0xdf));
    EXPECT_EQ(canvas.image().pixel(0, 32), ground);
}

TEST(ControlPanel, HoldsItsControlsAtTheirPlaces) {
    QWidget parent;
    parent.resize(800, 600);
    ControlPanel panel(&parent);
    // The panel keeps a fixed size of 221 x 79 whatever its parent's size is.
    EXPECT_EQ(panel.size(), QSize(221, 79));
    EXPECT_EQ(panel.titleStrip().geometry(), QRect(0, 0, 176, 21));
    EXPECT_EQ(panel.titleEnd().geometry(), QRect(131, 0, 90, 21));
    EXPECT_EQ(panel.closeButton().geometry(), QRect(184, 0, 18, 18));
    // The body starts at y = 18, so its top three rows lie under the 21-pixel title strip.
    EXPECT_EQ(panel.body().geometry(), QRect(0, 18, 221, 61));
    EXPECT_EQ(panel.fileNameLabel().geometry(), QRect(16, 22, 190, 18));
    EXPECT_EQ(panel.totalTimeLabel().geometry(), QRect(16, 40, 86, 16));
    // Its five full-width characters need a little more than the 57 pixels given: it keeps its
    // place and grows to its text.
    EXPECT_EQ(panel.currentTimeCaption().pos(), QPoint(111, 40));
    EXPECT_GE(panel.currentTimeCaption().width(), 57);
    EXPECT_EQ(panel.currentTimeCaption().height(), 16);
    EXPECT_EQ(panel.currentTimeLabel().geometry(), QRect(170, 40, 40, 16));
    EXPECT_EQ(panel.progressBar().geometry(), QRect(13, 56, 195, 14));

    EXPECT_EQ(panel.fileNameLabel().caption(), QStringLiteral("文件名："));
    EXPECT_EQ(panel.totalTimeLabel().caption(), QStringLiteral("总时间：00:00"));
    EXPECT_EQ(panel.currentTimeCaption().caption(), QStringLiteral("当前时间："));
    EXPECT_EQ(panel.currentTimeLabel().caption(), QStringLiteral("00:00"));

    // Only the title strip shows the move cursor, which matches the only place a drag starts, as
    // the drag test shows.
    EXPECT_EQ(panel.titleStrip().cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(panel.fileNameLabel().cursor().shape(), Qt::ArrowCursor);
    // The close button and the title's end lie over the strip; the body behind the texts.
    const auto& children = panel.children();
    // Qt keeps children() in stacking order, so a later index paints above an earlier one.
    const auto order = [&](const QObject& w) { return children.indexOf(&w); };
    EXPECT_GT(order(panel.closeButton()), order(panel.titleStrip()));
    EXPECT_GT(order(panel.titleEnd()), order(panel.titleStrip()));
    EXPECT_LT(order(panel.body()), order(panel.fileNameLabel()));
    EXPECT_LT(order(panel.body()), order(panel.progressBar()));
}

TEST(ControlPanel, CloseButtonHighlightsAndReportsClicks) {
    QWidget parent;
    ControlPanel panel(&parent);
    int closes = 0;
    QObject::connect(&panel, &ControlPanel::closeClicked, [&] { ++closes; });
    // An enter event with its local, scene and global positions, all inside the 18 x 18 button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&panel.closeButton(), &enter);
    EXPECT_TRUE(panel.closeButton().isHighlighted());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel.closeButton(), &leave);
    EXPECT_FALSE(panel.closeButton().isHighlighted());
    // A click made in code must reach closeClicked exactly once.
    panel.closeButton().click();
    EXPECT_EQ(closes, 1);
}

TEST(ControlPanel, ProgressBarWithNoLengthIsEmptyAndPositionsAreClamped) {
    QWidget parent;
    ControlPanel panel(&parent);
    PlaybackProgressBar& bar = panel.progressBar();
    bar.setMaxPosition(0);
    // The logical length is kept apart from the range of the underlying QProgressBar, which the
    // next line checks.
    EXPECT_EQ(bar.maxPosition(), 0);
    EXPECT_LT(bar.minimum(), bar.maximum()) << "equal bounds would show the busy animation";
    EXPECT_EQ(bar.value(), bar.minimum());
    bar.setPosition(3);
    // With no length, any position clamps to 0.
    EXPECT_EQ(bar.position(), 0);
    bar.setMaxPosition(61);
    bar.setPosition(30);
    EXPECT_EQ(bar.value(), 30);
    // 90 is past the length of 61, so it clamps to 61; below, -2 clamps to 0 and a negative length
    // clamps to 0.
    bar.setPosition(90);
    EXPECT_EQ(bar.position(), 61);
    bar.setPosition(-2);
    EXPECT_EQ(bar.position(), 0);
    bar.setMaxPosition(-5);
    EXPECT_EQ(bar.maxPosition(), 0);
}

// Builds a left-button mouse event at a global point, mapped into the target's local coordinates.
// Press and move events carry the left button as held, and a release carries no held button.
void SendMouse(QWidget& target, QEvent::Type type, QPoint global) {
    const QPointF local = target.mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

TEST(ControlPanel, FollowsADragOfTheTitleStripInsideTheWindow) {
    QWidget parent;
    parent.resize(800, 600);
    ControlPanel panel(&parent);
    panel.move(500, 400);
    // The grip is a global point 30 pixels in and 10 down on the strip, and every later move is an
    // offset from it.
    const QPoint grip = panel.titleStrip().mapToGlobal(QPoint(30, 10));
    SendMouse(panel.titleStrip(), QEvent::MouseButtonPress, grip);
    SendMouse(panel.titleStrip(), QEvent::MouseMove, grip + QPoint(-100, -50));
    // The move is 100 left and 50 up from (500, 400), so the panel moves to (400, 350).
    EXPECT_EQ(panel.pos(), QPoint(400, 350));
    SendMouse(panel.titleStrip(), QEvent::MouseMove, grip + QPoint(-900, 900));
    // Unclamped, the panel would move to (-400, 1300). It is held at x 0 and at y 600 - 79 = 521,
    // so the whole panel stays in the 800 x 600 parent.
    EXPECT_EQ(panel.pos(), QPoint(0, 600 - 79)) << "kept inside the window";
    SendMouse(panel.titleStrip(), QEvent::MouseButtonRelease, grip + QPoint(-200, -300));
    // The release point still moves the panel: (500 - 200, 400 - 300) = (300, 100). The offset is
    // counted from the press, not from the clamped place before it.
    EXPECT_EQ(panel.pos(), QPoint(300, 100));
    SendMouse(panel.titleStrip(), QEvent::MouseMove, grip);
    EXPECT_EQ(panel.pos(), QPoint(300, 100)) << "no drag after the release";
    // Pressing anywhere else does not drag.
    SendMouse(panel.fileNameLabel(), QEvent::MouseButtonPress, panel.fileNameLabel().mapToGlobal(QPoint(3, 3)));
    // The label has no drag handling, so this move to the screen corner leaves the panel in place.
    SendMouse(panel.fileNameLabel(), QEvent::MouseMove, QPoint(0, 0));
    EXPECT_EQ(panel.pos(), QPoint(300, 100));
}

TEST(PlayerWindow, IsAFramelessBlackWindowThatDocksItsPanel) {
    PlayerWindow window;
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
    // The default geometry is 377 x 278 at (50, 50), the size used in the docking example of the
    // layout tests.
    EXPECT_EQ(window.geometry(), QRect(50, 50, 377, 278));
    window.show();  // a hidden window gets no resize events
    window.canvas().resize(200, 100);
    window.resize(1000, 700);
    QApplication::processEvents();
    // The panel docks at (1000 - 241, 700 - 119). The 200 x 100 canvas is centred at ((1000 - 200)
    // / 2, (700 - 100) / 2).
    EXPECT_EQ(window.panel().pos(), QPoint(759, 581));
    EXPECT_EQ(window.canvas().pos(), QPoint(400, 300));
    window.panel().move(10, 10);  // dragged away; the next size change docks it again
    window.resize(1001, 701);
    QApplication::processEvents();
    // 1001 - 241 = 760 and 701 - 119 = 582.
    EXPECT_EQ(window.panel().pos(), QPoint(760, 582));
}

TEST(PlayerWindow, ClosingItAsksPlaybackToEnd) {
    // Player() is shared state that outlives each test, so the counter is cleared before and after
    // use and other tests always start from 0.
    Player().closeRequested = 0;
    PlayerWindow window;
    // The panel's close button counts as one request to end playback.
    window.panel().closeButton().click();
    EXPECT_EQ(Player().closeRequested, 1);
    Player().closeRequested = 0;
    QCloseEvent close;
    // A close event sent straight to the window stands for a close asked by the system.
    QApplication::sendEvent(&window, &close);
    EXPECT_EQ(Player().closeRequested, 1) << "a close by the system ends the player too";
    Player().closeRequested = 0;
}

}  // namespace
