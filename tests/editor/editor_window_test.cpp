/*
 * Widget tests of the image editor window, driven through its public slots instead of clicks:
 * toolbar captions, hints, pictures and enabled states, the centred and scrolled canvas,
 * single-slot undo and redo, opening picture files, and the dialogs each button raises. Most tests
 * build an EditorFixture, call onEditorToolbarButton with a button index and compare canvas bytes
 * with the EditorState undo and redo pictures. Dialogs that open modally are met by a ModalWatcher
 * whose callback reads their title and page and closes them so the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <sys/stat.h>

#include "editor/adjust_dialog.h"
#include "editor/colour_filters.h"
#include "editor/drop_down_tool_button.h"
#include "editor/editor_toolbar.h"
#include "editor/resize_dialog.h"
#include "editor/toolbar_pictures.h"
#include "editor_test_support.h"
#include "platform/files.h"
#include "support/picture_fixtures.h"
#include "support/test_util.h"

namespace {

// The text every picture command shows when the editor has nothing to work on, and that Save As
// shows for a picture without pixels.
const QString kNoPicture = QStringLiteral("没有需要处理的图片,请先打开一幅图片！");

// Expected result of the negative command: each colour byte b becomes 255 − b, three bytes per
// pixel, row by row after the header; bytes past 3 × width in a stride keep their value. The
// picture is taken by value, so the caller's copy stays as it was.
PictureBytes Inverted(PictureBytes picture) {
    const int width = PictureBytesWidth(picture);
    const int height = PictureBytesHeight(picture);
    const int stride = PictureStride(width);
    for (int r = 0; r < height; ++r) {
        std::uint8_t* row = picture.data() + kPictureHeaderSize + std::size_t(r) * std::size_t(stride);
        for (int i = 0; i < 3 * width; ++i) row[i] = std::uint8_t(255 - row[i]);
    }
    return picture;
}

TEST(EditorToolbar, ButtonsCaptionsHintsAndStatesAtLoad) {
    EditorFixture f(2, 2);
    const EditorToolbar& bar = f.window->toolbar();
    struct Expected {
        const char* caption;
        const char* hint;
        bool enabled;
    };
    // One entry per toolbar slot in order; null captions mark the separators at 2, 5, 9 and 14.
    // Undo and redo start disabled since nothing has been done, while every picture command starts
    // enabled even on this blank 2 x 2 shot.
    const Expected expected[EditorToolbar::kButtonCount] = {
        {"打开", "打开一幅图片", true},       {"另存为", "图片另存为", true}, {nullptr, nullptr, false},
        {"撤消", "撤消", false},              {"重做", "重做", false},        {nullptr, nullptr, false},
        {"调整大小", "调整图片大小", true},   {"旋转", "旋转图片", true},     {"翻转", "翻转图片", true},
        {nullptr, nullptr, false},            {"底片", "底片效果", true},     {"饱和度", "饱和度调整", true},
        {"亮度", "亮度调整", true},           {"对比度", "对比度调整", true}, {nullptr, nullptr, false},
        {"退出", "退出图片处理器", true},
    };
    for (int i = 0; i < EditorToolbar::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.isSeparator(i), expected[i].caption == nullptr);
        // Separators have no caption, hint or state to check.
        if (expected[i].caption == nullptr) continue;
        EXPECT_EQ(bar.caption(i), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(bar.hint(i), QString::fromUtf8(expected[i].hint));
        EXPECT_EQ(bar.isButtonEnabled(i), expected[i].enabled);
    }
    // Opened maximised (the fixture's window is resized by hand afterwards).
    auto shot = ShotCanvasWith(2, 2);
    // A separate window that is never resized, since the fixture's manual resize would hide the
    // maximised state it opens with.
    EditorState state;
    const ImageEditorWindow fresh(*shot, state);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("屏幕Vexcap---图片处理器"));
    EXPECT_TRUE(fresh.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(fresh.isModal());
}

TEST(EditorToolbar, TwentyTwoDistinctPicturesOfSixteenByFifteen) {
    std::vector<QImage> pictures;
    // Each picture must be 16 x 15, have more than 20 non-transparent pixels and differ from every
    // earlier one, so a blank or repeated picture fails.
    for (int i = 0; i < kEditorPictureCount; ++i) {
        const QImage picture = EditorToolbarPicture(EditorPicture(i));
        EXPECT_EQ(picture.size(), QSize(16, 15)) << i;
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 20) << i;
        for (const QImage& other : pictures) EXPECT_NE(picture, other) << i;
        pictures.push_back(picture);
    }
}

// The saturation caption is centred on its button; the drop-down arrow's part at the right edge
// must not cover it, with the plain style as with a skin's style sheet.
TEST(EditorToolbar, DropDownArrowLeavesTheCaptionClear) {
    // Once with no style sheet and once with a border, radius and padding like a skin's, since a
    // sheet can change both the arrow part and the button's size hint.
    for (const QString& sheet : {QString(), QStringLiteral("QToolButton { border: 1px solid transparent;"
                                                          " border-radius: 3px; padding: 1px; }")}) {
        SCOPED_TRACE(sheet.toStdString());
        QMenu menu;
        EditorToolbar bar(&menu);
        bar.setStyleSheet(sheet);
        bar.setGeometry(0, 0, 794, 60);
        bar.show();
        QToolButton* button = bar.dropDownButton();
        ASSERT_NE(button, nullptr);
        button->ensurePolished();
        button->resize(button->sizeHint());
        // The option describes a menu-popup tool button, so subControlRect returns the arrow part
        // as the style lays it out for this button.
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.rect = button->rect();
        const QRect arrow =
            button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        const int captionWidth = button->fontMetrics().horizontalAdvance(bar.caption(EditorToolbar::kSaturationButton));
        // With the caption centred its right edge is half of button width plus caption width: a
        // 90-pixel button with a 40-pixel caption ends it at 65, which must not pass the arrow's
        // left.
        const int captionRight = (button->width() + captionWidth) / 2;
        EXPECT_GT(arrow.width(), 0);
        EXPECT_LE(captionRight, arrow.left()) << "button " << button->width() << " arrow " << arrow.width();
    }
}

TEST(EditorWindow, LargeCanvasStartsScrolledToItsMiddle) {
    EditorFixture f(901, 701, RandomPicture(901, 701, 1));
    // The 562 x 393 client leaves a 546 x 339 frame below y 38, with 16 pixels for each scroll
    // bar, placed at x 546 and at y 38 + 339 = 377.
    EXPECT_EQ(f.window->editorFrame().geometry(), QRect(0, 38, 546, 339));
    EXPECT_EQ(f.canvas().geometry(), QRect(-177, -181, 901, 701));
    EXPECT_EQ(f.window->horizontalScrollBar().geometry(), QRect(0, 377, 546, 16));
    EXPECT_EQ(f.window->verticalScrollBar().geometry(), QRect(546, 38, 16, 339));
    // Maximum 901 − 546 + 3 = 358; position 177 is the negated left of the centred canvas.
    EXPECT_EQ(f.window->horizontalScrollBar().maximum(), 358);
    EXPECT_EQ(f.window->horizontalScrollBar().value(), 177);
    EXPECT_EQ(f.window->verticalScrollBar().maximum(), 365);
    EXPECT_EQ(f.window->verticalScrollBar().value(), 181);

    // Scrolling puts the canvas's left at minus the position.
    f.window->horizontalScrollBar().setValue(300);
    f.window->verticalScrollBar().setValue(5);
    EXPECT_EQ(f.canvas().pos(), QPoint(-300, -5));
    // A resize centres it again and resets both positions, whatever was scrolled.
    f.window->resize(600, 400);
    f.window->onImageEditorResized();
    // 600 wide minus the 16-pixel bar gives 584; 400 high minus 38 above and the 16-pixel bar
    // gives 346.
    EXPECT_EQ(f.window->editorFrame().size(), QSize(584, 346));
    // Centred again in the new frame: (584 − 901) / 2 = −158 and (346 − 701) / 2 = −177, both
    // truncated toward zero.
    EXPECT_EQ(f.canvas().pos(), QPoint(-158, -177));
    EXPECT_EQ(f.window->horizontalScrollBar().value(), 158);
    EXPECT_EQ(f.window->verticalScrollBar().value(), 177);
}

TEST(EditorWindow, SmallCanvasStaysCentredAndCannotScroll) {
    EditorFixture f(101, 41, RandomPicture(101, 41, 2));
    EXPECT_EQ(f.canvas().geometry(), QRect(222, 149, 101, 41));
    // scrollNumbers reports the raw negative numbers, such as 101 − 546 + 3 = −442, while the bar
    // itself shows a maximum of 0.
    const EditorScrollNumbers n = f.window->scrollNumbers();
    EXPECT_EQ(n.horizontalMaximum, -442);
    EXPECT_EQ(n.horizontalPosition, -222);
    EXPECT_EQ(n.verticalMaximum, -295);
    EXPECT_EQ(n.verticalPosition, -149);
    // The bars show nothing to scroll; even a bar moved by force leaves the canvas in place.
    EXPECT_EQ(f.window->horizontalScrollBar().maximum(), 0);
    // Forced ranges and values on both bars must still leave the canvas at its centred place while
    // it fits the frame.
    f.window->horizontalScrollBar().setMaximum(100);
    f.window->horizontalScrollBar().setValue(60);
    f.window->verticalScrollBar().setMaximum(100);
    f.window->verticalScrollBar().setValue(60);
    EXPECT_EQ(f.canvas().pos(), QPoint(222, 149));
}

TEST(EditorWindow, TakesOverTheShotOnlyWhenWiderAndHigherThanTwo) {
    const PictureBytes picture = RandomPicture(30, 20, 3);
    // The 30 x 20 shot is copied to the editor canvas and also kept as the undo picture, yet undo
    // starts disabled.
    EditorFixture taken(30, 20, picture);
    EXPECT_EQ(taken.canvasBytes(), picture);
    EXPECT_EQ(taken.state.undoPicture, picture);
    EXPECT_TRUE(taken.state.redoPicture.empty());
    EXPECT_FALSE(taken.undoEnabled());
    EXPECT_FALSE(taken.redoEnabled());

    // Thin one way only: not taken over, but the blank canvas counts as a picture.
    EditorFixture thin(1, 100, RandomPicture(1, 100, 4));
    EXPECT_EQ(thin.canvas().size(), QSize(1, 100));
    EXPECT_TRUE(thin.state.undoPicture.empty());
    EXPECT_NE(thin.canvasBytes(), RandomPicture(1, 100, 4));
    EXPECT_TRUE(thin.window->hasPicture());
}

TEST(EditorWindow, EmptyShotRefusesEveryPictureCommand) {
    EditorFixture f(2, 2);
    EXPECT_FALSE(f.window->hasPicture());
    ModalWatcher watcher;  // nothing may open
    // Indices 1, 6, 7, 8 and 10 to 13 are Save As and every picture command; with the drop-down
    // that makes nine refusals, each with the same text and flags and no title.
    for (int index : {1, 6, 7, 8, 10, 11, 12, 13}) f.window->onEditorToolbarButton(index);
    f.window->onEditorToolbarDropDown();
    ASSERT_EQ(f.messages.size(), 9u);
    for (const ShownMessage& m : f.messages) {
        EXPECT_EQ(m.text, kNoPicture);
        EXPECT_EQ(m.flags, 64);
        EXPECT_TRUE(m.title.isEmpty());
    }
    EXPECT_FALSE(f.window->channelAdjustMenu().isVisible());
    // Neither a dialog nor the channel menu may have opened, and nothing may be recorded for undo.
    EXPECT_EQ(watcher.count(), 0);
    EXPECT_FALSE(f.undoEnabled());
    EXPECT_TRUE(f.state.undoPicture.empty());
}

TEST(EditorWindow, SaveAsHandsTheEditorCanvasToTheSaver) {
    Canvas* saved = nullptr;
    auto shot = ShotCanvasWith(10, 8, RandomPicture(10, 8, 5));
    EditorState state;
    // The last argument replaces the save step; it must receive the editor's own canvas, not the
    // shot the window was opened on.
    ImageEditorWindow window(*shot, state, nullptr, [&](Canvas& canvas) { saved = &canvas; });
    window.onEditorToolbarButton(EditorToolbar::kSaveAsButton);
    EXPECT_EQ(saved, &window.editorCanvas());
}

TEST(EditorWindow, SaveAsOfAPictureWithoutPixelsSaysThereIsNone) {
    // A one-pixel drag gives a 0 x 96 shot: a picture by the size test, but nothing to write.
    for (const QSize size : {QSize(0, 96), QSize(96, 0)}) {
        SCOPED_TRACE(size.width());
        int saves = 0;
        auto shot = ShotCanvasWith(size.width(), size.height());
        EditorState state;
        ImageEditorWindow window(*shot, state, nullptr, [&](Canvas&) { ++saves; });
        std::vector<ShownMessage> messages;
        window.setMessageFunction([&](const QString& text, int flags, const QString& title) {
            messages.push_back({text, flags, title});
        });
        // A zero side still passes hasPicture, so Save As itself must refuse with the no-picture
        // text and never call the saver.
        ASSERT_TRUE(window.hasPicture());
        window.onEditorToolbarButton(EditorToolbar::kSaveAsButton);
        EXPECT_EQ(saves, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kNoPicture);
        EXPECT_EQ(messages[0].flags, 64);
    }
}

TEST(EditorWindow, NegativeUndoAndRedoStates) {
    const PictureBytes picture = RandomPicture(12, 7, 6);
    EditorFixture f(12, 7, picture);
    // One negative keeps the original for undo and enables only undo; lastOpResized is 0 after it.
    f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton);
    EXPECT_EQ(f.canvasBytes(), Inverted(picture));
    EXPECT_TRUE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
    EXPECT_EQ(f.state.lastOpResized, 0);

    // Twice gives the colours back; undo then shows the first negative.
    f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton);
    EXPECT_EQ(f.canvasBytes(), picture);
    // After the second negative the undo slot holds only the first negative, so one undo shows it
    // and empties the slot, disabling undo and enabling redo.
    f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
    EXPECT_EQ(f.canvasBytes(), Inverted(picture));
    EXPECT_FALSE(f.undoEnabled());
    EXPECT_TRUE(f.redoEnabled());
    // Undo and redo alternate as often as wanted.
    for (int round = 0; round < 3; ++round) {
        f.window->onEditorToolbarButton(EditorToolbar::kRedoButton);
        EXPECT_EQ(f.canvasBytes(), picture);
        EXPECT_TRUE(f.undoEnabled());
        EXPECT_FALSE(f.redoEnabled());
        f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
        EXPECT_EQ(f.canvasBytes(), Inverted(picture));
    }
}

TEST(EditorWindow, UndoAndRedoKeepOnePictureBesideTheCanvas) {
    // The picture the canvas shows is never kept a second time: an operation keeps only the
    // picture before it, undo and redo trade the kept picture for the shown one.
    const PictureBytes picture = RandomPicture(30, 12, 13);
    struct Case {
        const char* what;
        std::function<void(EditorFixture&)> operation;
    };
    // Operations through the toolbar and through both dialogs; each must change the picture so the
    // undo checks below can tell before from after.
    const Case cases[] = {
        {"negative", [](EditorFixture& f) { f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton); }},
        {"brightness",
         [](EditorFixture& f) {
             AdjustDialog dialog(f.window->picture(), BrightnessMode, f.window.get());
             dialog.slider(BrightnessMode)->setValue(160);
             dialog.applyAdjustment();
         }},
        {"flip",
         [](EditorFixture& f) {
             AdjustDialog dialog(f.window->picture(), FlipMode, f.window.get());
             dialog.previewFlipHorizontal();
             dialog.applyAdjustment();
         }},
        {"quarter turn",
         [](EditorFixture& f) {
             AdjustDialog dialog(f.window->picture(), RotateMode, f.window.get());
             dialog.previewRotateCounterClockwise();
             dialog.applyAdjustment();
         }},
        {"resize",
         [](EditorFixture& f) {
             ResizeDialog dialog(f.window->picture(), f.window.get());
             // onWidthBoxFocused is called before the text changes, in the order a user typing
             // into the box would bring.
             dialog.onWidthBoxFocused();
             dialog.widthBox().setText("20");
             dialog.applyResize();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f(30, 12, picture);
        c.operation(f);
        const PictureBytes result = f.canvasBytes();
        ASSERT_NE(result, picture);
        EXPECT_EQ(f.state.undoPicture, picture);
        EXPECT_TRUE(f.state.redoPicture.empty());
        const QSize resultSize = f.canvas().size();
        // Two rounds show the trade repeats: after undo the original is shown, the result sits in
        // the redo slot and the undo slot is empty; redo reverses all three, size included.
        for (int round = 0; round < 2; ++round) {
            f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
            EXPECT_EQ(f.canvas().size(), QSize(30, 12));
            EXPECT_EQ(f.canvasBytes(), picture);
            EXPECT_TRUE(f.state.undoPicture.empty());
            EXPECT_EQ(f.state.redoPicture, result);
            f.window->onEditorToolbarButton(EditorToolbar::kRedoButton);
            EXPECT_EQ(f.canvas().size(), resultSize);
            EXPECT_EQ(f.canvasBytes(), result);
            EXPECT_EQ(f.state.undoPicture, picture);
            EXPECT_TRUE(f.state.redoPicture.empty());
        }
    }
}

TEST(EditorWindow, UndoAndRedoOfASizeChangeRestoreSizePlaceAndScrollRanges) {
    const PictureBytes picture = RandomPicture(700, 30, 7);
    EditorFixture f(700, 30, picture);
    // A quarter turn through the adjust dialog.
    {
        // A clockwise quarter turn makes 700 x 30 into 30 x 700: x = (546 − 30) / 2 = 258, y =
        // (339 − 700) / 2 = −180, vertical maximum 700 − 339 + 3 = 364.
        AdjustDialog dialog(f.window->picture(), RotateMode, f.window.get());
        dialog.previewRotateClockwise();
        dialog.applyAdjustment();
    }
    EXPECT_EQ(f.canvas().size(), QSize(30, 700));
    const QPoint turnedPlace = f.canvas().pos();
    EXPECT_EQ(turnedPlace, QPoint(258, -180));
    EXPECT_EQ(f.window->verticalScrollBar().maximum(), 364);
    EXPECT_EQ(f.window->verticalScrollBar().value(), 180);
    const PictureBytes turned = f.canvasBytes();

    // Undo restores the 700 x 30 size and lays it out again: x = (546 − 700) / 2 = −77, y = (339 −
    // 30) / 2 = 154, horizontal maximum 700 − 546 + 3 = 157.
    f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
    EXPECT_EQ(f.canvas().geometry(), QRect(-77, 154, 700, 30));
    EXPECT_EQ(f.window->horizontalScrollBar().maximum(), 157);
    EXPECT_EQ(f.window->horizontalScrollBar().value(), 77);
    EXPECT_EQ(f.canvasBytes(), picture);
    f.window->onEditorToolbarButton(EditorToolbar::kRedoButton);
    EXPECT_EQ(f.canvas().geometry(), QRect(turnedPlace, QSize(30, 700)));
    EXPECT_EQ(f.canvasBytes(), turned);
}

TEST(EditorWindow, OpenedFileReplacesThePictureButKeepsTheUndoState) {
    ScratchDir dir;
    const PictureBytes original = RandomPicture(12, 7, 8);
    const PictureBytes filePicture = RandomPicture(40, 30, 9);
    const QString bmp = dir.file("picture.bmp");
    ASSERT_TRUE(WriteWholeFile(bmp, filePicture));

    EditorFixture f(12, 7, original);
    f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton);
    ASSERT_TRUE(f.undoEnabled());
    const PictureBytes negative = f.canvasBytes();

    // Opening after an edit puts the file's picture in both the canvas and the undo slot and moves
    // the shown negative into the redo slot, yet redo stays disabled; the 40 x 30 canvas sits at
    // (546 − 40) / 2 = 253 and (339 − 30) / 2 = 154.
    ASSERT_TRUE(f.window->openPictureFile(bmp));
    EXPECT_EQ(f.canvas().geometry(), QRect(253, 154, 40, 30));
    EXPECT_EQ(f.canvasBytes(), filePicture);
    EXPECT_EQ(f.state.undoPicture, filePicture);
    EXPECT_EQ(f.state.redoPicture, negative);
    EXPECT_TRUE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
    EXPECT_TRUE(f.messages.empty());

    // Undo draws the opened picture; redo the result of the operation before the opening.
    f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
    EXPECT_EQ(f.canvasBytes(), filePicture);
    // Redo draws the 12 x 7 negative into the 40 x 30 canvas; row 29 of 30 and row 6 of 7 are both
    // top rows, so their first pixels must match.
    f.window->onEditorToolbarButton(EditorToolbar::kRedoButton);
    const PictureBytes shown = f.canvasBytes();
    EXPECT_EQ(PixelAt(shown, 0, 29), PixelAt(negative, 0, 6));  // top-left pixels
}

TEST(EditorWindow, OpensJpegAndGifFiles) {
    ScratchDir dir;
    // A flat colour keeps the check free of detail that JPEG's lossy coding would blur; the
    // tolerance of 8 absorbs what remains.
    QImage image(33, 21, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(image.save(dir.file("picture.jpg"), "jpg"));
    // Qt writes no GIF; ImageMagick does.
    ASSERT_EQ(QProcess::execute("/usr/bin/convert", {"-size", "33x21", "xc:rgb(10,200,30)", dir.file("picture.gif")}), 0);
    for (const char* format : {"jpg", "gif"}) {
        const QString path = dir.file(QStringLiteral("picture.") + format);
        // A 2 x 2 shot starts without a picture, so a successful open must be what makes
        // hasPicture true.
        EditorFixture f(2, 2);
        ASSERT_TRUE(f.window->openPictureFile(path)) << format;
        EXPECT_EQ(f.canvas().size(), QSize(33, 21));
        EXPECT_TRUE(f.window->hasPicture());
        // (16, 10) is the centre pixel of 33 x 21.
        const Rgb centre = PixelAt(f.canvasBytes(), 16, 10);
        EXPECT_NEAR(centre.green, 200, 8) << format;
        EXPECT_NEAR(centre.red, 10, 8) << format;
    }
}

TEST(EditorWindow, TransparentGifPixelsAreWhiteOverAnyEarlierPicture) {
    // GIF89a, 2 x 1, palette white, black, colour 0 transparent, pixels 0 then 1.
    static const char gif[] =
        "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
        "!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00;";
    ScratchDir dir;
    const QString path = dir.file("disc.gif");
    // sizeof counts the literal's closing zero byte, which is not part of the file.
    ASSERT_TRUE(WriteWholeFile(path, AsBytes(gif, sizeof gif - 1)));
    // The earlier picture is uniform so that a transparent pixel left undrawn would keep its
    // colour instead of white.
    EditorFixture f(5, 4, UniformPicture(5, 4, {200, 10, 10}));
    ASSERT_TRUE(f.window->openPictureFile(path));
    EXPECT_EQ(f.canvasBytes(), PictureOf(2, 1, [](int x, int) { return x == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }));
}

TEST(EditorWindow, UnreadableOrNonPictureFilesAreRefusedAndChangeNothing) {
    ScratchDir dir;
    const QString text = dir.file("notes.bmp");
    ASSERT_TRUE(WriteWholeFile(text, AsBytes("hello, not a picture", 20)));
    const QString empty = dir.file("empty.jpg");
    ASSERT_TRUE(WriteWholeFile(empty, {}));
    // A picture header with nothing sensible in it.
    ByteBlock broken = {'B', 'M'};
    broken.resize(80, 0xFF);
    const QString garbage = dir.file("garbage.gif");
    ASSERT_TRUE(WriteWholeFile(garbage, broken));

    // The first 1000 bytes of a 37 x 23 BMP: the missing rows used to show leftover memory.
    ByteBlock cut = RandomPicture(37, 23, 3);
    cut.resize(1000);
    const QString truncated = dir.file("truncated.bmp");
    ASSERT_TRUE(WriteWholeFile(truncated, cut));
    // Wider than a canvas can be: it used to open showing the previous picture's top row.
    const QString wide = dir.file("wide.bmp");
    ASSERT_TRUE(WriteWholeFile(wide, RandomPicture(40000, 1, 4)));
    // A pipe with a picture's name: opening it used to wait for a writer, the editor frozen.
    const QString pipe = dir.file("pipe.bmp");
    // The pipe is made with owner read and write; a nonzero return stops the test before any case
    // runs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const PictureBytes picture = RandomPicture(12, 7, 11);
    EditorFixture f(12, 7, picture);
    f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton);
    const PictureBytes shown = f.canvasBytes();
    // Taken after one negative: every refused file must leave the size, shown bytes and undo slot
    // exactly as here.
    const ByteBlock undoBefore = f.state.undoPicture;
    const QString notAPicture = QStringLiteral("不是可以打开的 BMP、JPEG 或 GIF 图片");
    // Empty, missing and pipe files share the reading-failure text, and plain text and garbage
    // share the format text; the truncated and oversized files each name their own problem.
    const std::pair<QString, QString> cases[] = {
        {text, notAPicture},
        {empty, QStringLiteral("无法读取")},
        {garbage, notAPicture},
        {dir.file("missing.bmp"), QStringLiteral("无法读取")},
        {truncated, QStringLiteral("不完整")},
        {wide, QStringLiteral("太大（40000 x 1 像素）")},
        {pipe, QStringLiteral("无法读取")},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path.toStdString());
        f.messages.clear();
        EXPECT_FALSE(f.window->openPictureFile(path));
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0].flags, 16);
        EXPECT_EQ(f.messages[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(f.messages[0].text.contains(path));
        EXPECT_TRUE(f.messages[0].text.contains(says)) << f.messages[0].text.toStdString();
        EXPECT_EQ(f.canvas().size(), QSize(12, 7));
        EXPECT_EQ(f.canvasBytes(), shown);
        EXPECT_EQ(f.state.undoPicture, undoBefore);
        // Undo stays enabled because the negative made before the failed opens is still recorded.
        EXPECT_TRUE(f.undoEnabled());
    }
}

TEST(EditorWindow, ToolbarButtonsOpenTheirDialogsOnTheirPages) {
    EditorFixture f(40, 30, RandomPicture(40, 30, 12));
    struct Case {
        int button;
        int mode;
        const char* caption;
    };
    const Case cases[] = {
        {EditorToolbar::kRotateButton, RotateMode, "图片处理器---旋转"},
        {EditorToolbar::kFlipButton, FlipMode, "图片处理器---翻转"},
        {EditorToolbar::kSaturationButton, SaturationMode, "图片处理器---饱和度调整"},
        {EditorToolbar::kBrightnessButton, BrightnessMode, "图片处理器---亮度调整"},
        {EditorToolbar::kContrastButton, ContrastMode, "图片处理器---对比度调整"},
    };
    // For each button the watcher sees one dialog, reads its title and current tab and cancels it
    // so onEditorToolbarButton returns; the expected tab index equals the mode constant.
    for (const Case& c : cases) {
        QString caption;
        int page = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<AdjustDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            caption = dialog->windowTitle();
            page = dialog->tabs().currentIndex();
            dialog->cancelAdjustment();
        });
        f.window->onEditorToolbarButton(c.button);
        EXPECT_EQ(watcher.count(), 1);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(page, c.mode);
    }
    // The channel menu's items open the channel pages.
    const QList<QAction*> items = f.window->channelAdjustMenu().actions();
    ASSERT_EQ(items.size(), 3);
    const char* channelCaptions[] = {"图片处理器---红色调整", "图片处理器---绿色调整", "图片处理器---蓝色调整"};
    // The three menu items open the red, green and blue pages in order, at tab RedMode + i.
    for (int i = 0; i < 3; ++i) {
        QString caption;
        int page = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            caption = modal->windowTitle();
            if (auto* dialog = qobject_cast<AdjustDialog*>(modal)) page = dialog->tabs().currentIndex();
            modal->close();
        });
        items[i]->trigger();
        EXPECT_EQ(caption, QString::fromUtf8(channelCaptions[i]));
        EXPECT_EQ(page, RedMode + i);
    }
    EXPECT_EQ(f.window->channelAdjustMenu().title(), QStringLiteral("基色调整"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("红色调整"));

    QString resizeCaption;
    ModalWatcher watcher([&](QWidget* modal) {
        resizeCaption = modal->windowTitle();
        ASSERT_NE(qobject_cast<ResizeDialog*>(modal), nullptr);
        modal->close();
    });
    f.window->onEditorToolbarButton(EditorToolbar::kResizeButton);
    EXPECT_EQ(resizeCaption, QStringLiteral("图片处理器---调整大小"));
    // The resize dialog was only closed, so nothing reaches the undo slot and no message appears.
    EXPECT_FALSE(f.undoEnabled());  // cancelled dialogs record nothing
    EXPECT_TRUE(f.messages.empty());
}

TEST(EditorWindow, DropDownArrowOpensTheChannelMenuAndExitCloses) {
    EditorFixture f(40, 30, RandomPicture(40, 30, 13));
    // With a picture, the drop-down shows the channel menu instead of a message; it is closed here
    // so it does not stay open for the rest of the test.
    f.window->onEditorToolbarDropDown();
    EXPECT_TRUE(f.window->channelAdjustMenu().isVisible());
    f.window->channelAdjustMenu().close();
    EXPECT_TRUE(f.messages.empty());

    // The window is shown first so exiting can be seen to hide it and emit finished exactly once.
    f.window->show();
    QSignalSpy finished(f.window.get(), &QDialog::finished);
    f.window->onEditorToolbarButton(EditorToolbar::kExitButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(f.window->isVisible());
}

TEST(EditorWindow, EscapeKeepsTheEditorAndItsPictureOpen) {
    // Only the exit button and the close box end the editor: a stray Escape must not throw an
    // edited, unsaved picture away.
    EditorFixture f(40, 30, RandomPicture(40, 30, 17));
    f.window->show();
    f.window->onEditorToolbarButton(EditorToolbar::kNegativeButton);
    const PictureBytes edited = f.canvasBytes();
    QSignalSpy finished(f.window.get(), &QDialog::finished);
    // Escape goes first to whichever widget has focus, or the window when none has, then to the
    // window itself, so neither route may close the editor.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : f.window.get();
    QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.canvasBytes(), edited);

    // The close box still closes it.
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(f.window->isVisible());
}

}  // namespace
