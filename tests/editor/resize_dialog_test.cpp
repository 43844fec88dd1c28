/*
 * Checks the resize dialog through an editor fixture holding a random or uniform picture. The
 * boxes open with the canvas size and ratio, and while keep-aspect is checked the box last focused
 * drives the other. A new ratio relinks the boxes, and unchecking lets them change separately. OK
 * stretches the canvas and records one undo step that undo and redo replay. Cancel and refused
 * widths leave the canvas and undo state untouched.
 */
#include "editor/resize_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "editor/editor_toolbar.h"
#include "editor_test_support.h"
#include "support/picture_fixtures.h"

namespace {

// Types into a box as a user would: click into it (which selects its whole text), then keys.
void TypeInto(QLineEdit& box, const QString& text) {
    // processEvents lets the focus-in handling run, marking the box as active, before selectAll
    // makes the keys replace the whole text.
    box.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    box.selectAll();
    QTest::keyClicks(&box, text);
}

struct ResizeFixture : EditorFixture {
    ResizeFixture(int width, int height) : EditorFixture(width, height, RandomPicture(width, height, 21)) {}
};

TEST(ResizeDialog, OpensWithTheCanvasSizeAndRatioAndTheWidthBoxFocused) {
    ResizeFixture f(800, 600);
    ResizeDialog dialog(f.window->picture(), f.window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图片处理器---调整大小"));
    EXPECT_EQ(dialog.height(), 145);
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("800"));
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("600"));
    // The ratio shows three decimals, so 800 / 600 = 1.3333… reads as 1.333.
    EXPECT_EQ(dialog.ratioBox().text(), QStringLiteral("1.333"));
    EXPECT_FLOAT_EQ(f.state.aspectRatio, 800.0f / 600.0f);
    EXPECT_TRUE(dialog.keepAspectCheck().isChecked());
    EXPECT_TRUE(dialog.ratioBox().isEnabled());
    EXPECT_EQ(f.state.widthBoxActive, 1);
    EXPECT_EQ(f.state.heightBoxActive, 0);
    EXPECT_EQ(dialog.widthBox().selectedText(), QStringLiteral("800"));
}

TEST(ResizeDialog, TheFocusedBoxDrivesTheOther) {
    ResizeFixture f(800, 600);
    ResizeDialog dialog(f.window->picture(), f.window.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Key clicks only reach the boxes once the dialog is shown and active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    TypeInto(dialog.widthBox(), "400");
    // Width 400 at ratio 4/3 gives height 300. Typing into the height box then makes it the
    // driving box, and 150 × 4/3 gives width 200.
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("300"));
    TypeInto(dialog.heightBox(), "300");
    EXPECT_EQ(f.state.heightBoxActive, 1);
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("400"));
    TypeInto(dialog.heightBox(), "150");
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("200"));

    // A new ratio keeps the width and moves the height, and links the boxes from then on.
    TypeInto(dialog.widthBox(), "800");
    TypeInto(dialog.ratioBox(), "2");
    EXPECT_EQ(f.state.widthBoxActive, 0);
    EXPECT_EQ(f.state.heightBoxActive, 0);
    EXPECT_FLOAT_EQ(f.state.aspectRatio, 2.0f);
    // With width 800 and ratio 2, the height becomes 400. Width 500 then gives 250.
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("400"));
    TypeInto(dialog.widthBox(), "500");
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("250"));
    dialog.close();
}

TEST(ResizeDialog, UncheckedBoxesChangeIndependently) {
    ResizeFixture f(800, 600);
    ResizeDialog dialog(f.window->picture(), f.window.get());
    dialog.keepAspectCheck().click();
    EXPECT_FALSE(dialog.ratioBox().isEnabled());
    // The focus handlers are called directly, and setText stands in for typing. With the check
    // off, the other box keeps its value.
    dialog.onWidthBoxFocused();
    dialog.widthBox().setText("123");
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("600"));
    dialog.onHeightBoxFocused();
    dialog.heightBox().setText("77");
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("123"));
    // Checking it again recomputes nothing.
    dialog.keepAspectCheck().click();
    EXPECT_TRUE(dialog.ratioBox().isEnabled());
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("123"));
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("77"));
}

TEST(ResizeDialog, FlagsLeftFromTheLastOpeningDoNotDisturbTheNewValues) {
    ResizeFixture f(800, 600);
    f.state.heightBoxActive = 1;
    f.state.widthBoxActive = 0;
    f.state.aspectRatio = 5.0f;
    // Stale active flags and a stale ratio of 5 from an earlier opening are reset from the canvas
    // by the constructor.
    ResizeDialog dialog(f.window->picture(), f.window.get());
    EXPECT_EQ(dialog.widthBox().text(), QStringLiteral("800"));
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("600"));
    EXPECT_EQ(dialog.ratioBox().text(), QStringLiteral("1.333"));
}

TEST(ResizeDialog, OkStretchesThePictureAsOneUndoableOperation) {
    const PictureBytes picture = UniformPicture(800, 600, {30, 60, 90});
    EditorFixture f(800, 600, picture);
    ResizeDialog dialog(f.window->picture(), f.window.get());
    dialog.onWidthBoxFocused();
    dialog.widthBox().setText("640.9");
    EXPECT_EQ(dialog.heightBox().text(), QStringLiteral("481"));  // 640.9 / 1.3333334 = 480.67
    dialog.applyResize();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The canvas width is 640, taken from the text 640.9, while the height box already held the
    // rounded 481.
    EXPECT_EQ(f.canvas().size(), QSize(640, 481));
    EXPECT_FALSE(f.canvas().isHidden());
    EXPECT_EQ(PixelAt(f.canvasBytes(), 320, 240), (Rgb{30, 60, 90}));
    EXPECT_EQ(f.state.lastOpResized, 1);
    EXPECT_EQ(f.state.undoPicture, picture);
    const PictureBytes resized = f.canvasBytes();
    EXPECT_EQ(f.state.undoWidth, 800);
    EXPECT_EQ(f.state.undoHeight, 600);
    EXPECT_EQ(f.state.redoWidth, 640);
    EXPECT_EQ(f.state.redoHeight, 481);
    EXPECT_TRUE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
    // The position is half the difference between frame and canvas: (546 - 640) / 2 = -47 and (339
    // - 481) / 2 = -71.
    EXPECT_EQ(f.canvas().pos(), QPoint(-47, -71));  // centred in the 546 x 339 frame
    EXPECT_EQ(f.window->horizontalScrollBar().maximum(), 97);

    f.window->onEditorToolbarButton(EditorToolbar::kUndoButton);
    EXPECT_EQ(f.canvas().size(), QSize(800, 600));
    EXPECT_EQ(f.canvasBytes(), picture);
    // (546 - 800) / 2 = -127, and (339 - 600) / 2 = -130.5 is taken as -130.
    EXPECT_EQ(f.canvas().pos(), QPoint(-127, -130));
    f.window->onEditorToolbarButton(EditorToolbar::kRedoButton);
    EXPECT_EQ(f.canvas().size(), QSize(640, 481));
    EXPECT_EQ(f.canvasBytes(), resized);
}

TEST(ResizeDialog, CancelAndRefusedSizesChangeNothing) {
    const PictureBytes picture = RandomPicture(40, 30, 22);
    EditorFixture f(40, 30, picture);
    {
        ResizeDialog dialog(f.window->picture(), f.window.get());
        dialog.widthBox().setText("10");
        dialog.cancelResize();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Zero, negative, non-numeric and oversized widths are each refused with exactly one message.
    // Keep-aspect is unchecked so the height box keeps its value.
    for (const char* width : {"0", "-5", "abc", "100000"}) {
        ResizeDialog dialog(f.window->picture(), f.window.get());
        dialog.keepAspectCheck().click();
        dialog.widthBox().setText(width);
        f.messages.clear();
        dialog.applyResize();
        ASSERT_EQ(f.messages.size(), 1u) << width;
        EXPECT_EQ(f.messages[0].flags, 16);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // After every attempt, the canvas, its bytes and the undo picture equal the original, and undo
    // stays disabled.
    EXPECT_EQ(f.canvas().size(), QSize(40, 30));
    EXPECT_EQ(f.canvasBytes(), picture);
    EXPECT_EQ(f.state.undoPicture, picture);
    EXPECT_FALSE(f.undoEnabled());
}

}  // namespace
