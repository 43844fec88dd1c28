/*
 * Checks the adjust dialog against an EditorFixture window. Each test opens an AdjustDialog on the
 * fixture's picture at one page, drives its sliders or its flip and turn buttons, then calls
 * applyAdjustment or cancelAdjustment and reads the canvas and the shared undo state back from the
 * fixture. Slider pages are compared byte for byte with the pure filters from colour_filters, and
 * flips and turns with the Rotated helpers, so what is tested is which filter the dialog picks and
 * with what amount. The pending flip flags and rotation angle live in f.state, which the dialog
 * resets on opening and reads on OK.
 */
#include "editor/adjust_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTabWidget>

#include "editor/colour_filters.h"
#include "editor/editor_toolbar.h"
#include "editor/rotations.h"
#include "editor_test_support.h"
#include "support/picture_fixtures.h"

namespace {

// Place and size of both previews on the rotate page, where no aspect fitting is done.
const QRect kSquarePreview(0, 0, 160, 160);

// Fitted previews sit 2 pixels in from the frame plus half the unused side. 800x600 scales to
// 160x120, so y = 2 + (160 - 120) / 2 = 22. 300x600 scales to 80x160, so x = 2 + (160 - 80) / 2 =
// 42. A square fills the box at (2, 2).
TEST(AdjustDialog, PreviewsKeepThePicturesAspectInTheirFrames) {
    struct Case {
        int width, height;
        QRect preview;
    };
    for (const Case& c : {Case{800, 600, {2, 22, 160, 120}}, Case{300, 600, {42, 2, 80, 160}},
                          Case{500, 500, {2, 2, 160, 160}}}) {
        EditorFixture f(c.width, c.height, RandomPicture(c.width, c.height, 1));
        AdjustDialog dialog(f.window->picture(), BrightnessMode, f.window.get());
        EXPECT_EQ(dialog.beforeCanvas().geometry(), c.preview) << c.width << "x" << c.height;
        EXPECT_EQ(dialog.afterCanvas().geometry(), c.preview) << c.width << "x" << c.height;
        // Before any move the after-preview shows exactly the before-preview's bytes.
        EXPECT_EQ(CanvasPictureBytes(dialog.afterCanvas()), CanvasPictureBytes(dialog.beforeCanvas()));
    }
    // Turning keeps the previews square and in place: no fitting on the rotate page.
    EditorFixture f(800, 600, RandomPicture(800, 600, 2));
    AdjustDialog dialog(f.window->picture(), RotateMode, f.window.get());
    EXPECT_EQ(dialog.beforeCanvas().geometry(), kSquarePreview);
    EXPECT_EQ(dialog.afterCanvas().geometry(), kSquarePreview);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图片处理器---旋转"));
    // The rotate page's dialog has eight tabs, and the last is labelled with its own index.
    EXPECT_EQ(dialog.tabs().count(), 8);
    EXPECT_EQ(dialog.tabs().tabText(7), QStringLiteral("7"));
}

TEST(AdjustDialog, SlidersShowTheirAmountAndFilterTheBeforePreview) {
    EditorFixture f(64, 48, RandomPicture(64, 48, 3));
    struct Case {
        int page;
        PictureBytes (*filter)(ByteView, int);
    };
    // Each slider page is paired with the pure filter its after-preview must equal. The three
    // channel pages share ShiftedColorChannel and differ only in the channel start.
    const Case cases[] = {
        {SaturationMode, SaturationAdjusted},
        {BrightnessMode, BrightnessAdjusted},
        {ContrastMode, ContrastAdjusted},
        {RedMode, [](ByteView p, int a) { return ShiftedColorChannel(p, a, kRedChannelStart); }},
        {GreenMode, [](ByteView p, int a) { return ShiftedColorChannel(p, a, kGreenChannelStart); }},
        {BlueMode, [](ByteView p, int a) { return ShiftedColorChannel(p, a, kBlueChannelStart); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        AdjustDialog dialog(f.window->picture(), AdjustMode(c.page), f.window.get());
        QSlider* slider = dialog.slider(c.page);
        ASSERT_NE(slider, nullptr);
        // Sliders run from 0 to 200, and the middle position 100 is shown as amount 0.
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_EQ(slider->value(), 100);
        EXPECT_EQ(dialog.valueLabel(c.page)->text(), QStringLiteral("0"));
        const PictureBytes before = CanvasPictureBytes(dialog.beforeCanvas());
        // Both the label and the filter amount are the position minus 100: 0 gives -100, 200 gives
        // 100 and 137 gives 37. Ending at 100 brings the preview back to amount 0.
        for (const auto& [position, label] : {std::pair{0, "-100"}, std::pair{200, "100"}, std::pair{137, "37"},
                                              std::pair{100, "0"}}) {
            slider->setValue(position);
            EXPECT_EQ(dialog.valueLabel(c.page)->text(), QString::fromLatin1(label));
            // Always from the untouched before-preview: moves never add up.
            EXPECT_EQ(CanvasPictureBytes(dialog.afterCanvas()), c.filter(before, position - 100)) << position;
        }
        // Moving a slider never rewrites the before-preview.
        EXPECT_EQ(CanvasPictureBytes(dialog.beforeCanvas()), before);
    }
}

TEST(AdjustDialog, OkOnAnUntouchedSliderStillRunsTheFilterAndRecordsIt) {
    // Red 0 and 255 show that the channel pass ran at amount 0.
    const PictureBytes picture = UniformPicture(6, 4, {0, 40, 255});
    EditorFixture f(6, 4, picture);
    // The sentinel 111 shows that a colour filter leaves the undo size fields alone, with
    // lastOpResized staying 0.
    f.state.undoWidth = 111;  // size fields stay as they were
    AdjustDialog dialog(f.window->picture(), RedMode, f.window.get());
    dialog.applyAdjustment();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(PixelAt(f.canvasBytes(), 3, 2), (Rgb{1, 40, 255}));
    EXPECT_EQ(f.state.undoPicture, picture);
    EXPECT_EQ(f.state.lastOpResized, 0);
    EXPECT_EQ(f.state.undoWidth, 111);
    EXPECT_TRUE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
    // OK stored the old picture for undo and enabled only undo; expectUndoAndRedo then steps back
    // and forth between the two pictures.
    f.expectUndoAndRedo(picture, f.canvasBytes());
}

TEST(AdjustDialog, AnotherPagesHeaderAppliesThatPage) {
    const PictureBytes picture = RandomPicture(20, 10, 4);
    EditorFixture f(20, 10, picture);
    AdjustDialog dialog(f.window->picture(), BrightnessMode, f.window.get());
    // OK applies the page whose tab is current, not the page the dialog opened on, while the title
    // stays that of the opening page. Contrast at slider 60 is amount -40, and the brightness
    // slider's 190 is ignored.
    dialog.tabs().setCurrentIndex(ContrastMode);
    dialog.slider(ContrastMode)->setValue(60);
    dialog.slider(BrightnessMode)->setValue(190);
    dialog.applyAdjustment();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图片处理器---亮度调整"));
    EXPECT_EQ(f.canvasBytes(), ContrastAdjusted(picture, -40));
}

TEST(AdjustDialog, FlipsPreviewAndApplyVerticalThenHorizontal) {
    const PictureBytes picture = RandomPicture(20, 10, 5);
    {
        // Twice the same button restores the preview; OK then records equal pictures.
        EditorFixture f(20, 10, picture);
        AdjustDialog dialog(f.window->picture(), FlipMode, f.window.get());
        const PictureBytes before = CanvasPictureBytes(dialog.afterCanvas());
        // Each press toggles horizontalFlipPending between 1 and 0 and mirrors the after-preview
        // at once.
        dialog.previewFlipHorizontal();
        EXPECT_EQ(f.state.horizontalFlipPending, 1);
        EXPECT_NE(CanvasPictureBytes(dialog.afterCanvas()), before);
        dialog.previewFlipHorizontal();
        EXPECT_EQ(f.state.horizontalFlipPending, 0);
        EXPECT_EQ(CanvasPictureBytes(dialog.afterCanvas()), before);
        // With both flags back at 0, OK still records an undo step, with equal before and after
        // pictures.
        dialog.applyAdjustment();
        EXPECT_EQ(f.canvasBytes(), picture);
        EXPECT_EQ(f.state.undoPicture, picture);
        EXPECT_TRUE(f.undoEnabled());
        EXPECT_FALSE(f.redoEnabled());
        EXPECT_EQ(f.state.lastOpResized, 0);
        f.expectUndoAndRedo(picture, picture);
    }
    {
        // Both mirrors together are a half turn.
        EditorFixture f(20, 10, picture);
        AdjustDialog dialog(f.window->picture(), FlipMode, f.window.get());
        dialog.previewFlipHorizontal();
        dialog.previewFlipVertical();
        EXPECT_EQ(CanvasPictureBytes(dialog.afterCanvas()), Rotated180(CanvasPictureBytes(dialog.beforeCanvas())));
        dialog.applyAdjustment();
        EXPECT_EQ(f.canvasBytes(), Rotated180(picture));
    }
    {
        // One vertical mirror: the rows come back in reverse order.
        EditorFixture f(20, 10, picture);
        AdjustDialog dialog(f.window->picture(), FlipMode, f.window.get());
        dialog.previewFlipVertical();
        dialog.applyAdjustment();
        // In the 10-row picture, row 0 of the result holds the old row 9 and row 9 holds the old
        // row 0.
        EXPECT_EQ(PixelAt(f.canvasBytes(), 3, 0), PixelAt(picture, 3, 9));
        EXPECT_EQ(PixelAt(f.canvasBytes(), 3, 9), PixelAt(picture, 3, 0));
    }
}

TEST(AdjustDialog, TurnsFollowTheNetAngle) {
    const PictureBytes picture = RandomPicture(30, 12, 6);
    struct Case {
        int clockwise;
        int counterClockwise;
        int angle;
        PictureBytes expected;
        int lastOpResized;
    };
    // rotationAngle adds 90 for each clockwise press and subtracts 90 for each counter-clockwise
    // press, and a full turn either way comes back to 0. So 4 clockwise presses give 0, 3
    // clockwise then 1 back give 180, and -270 turns like +90. Only odd quarter turns swap width
    // and height, so only they set lastOpResized to 1.
    const Case cases[] = {
        {1, 0, 90, RotatedClockwise(picture), 1},
        {3, 0, 270, RotatedCounterClockwise(picture), 1},
        {0, 3, -270, RotatedClockwise(picture), 1},
        {0, 1, -90, RotatedCounterClockwise(picture), 1},
        {2, 0, 180, Rotated180(picture), 0},
        {0, 2, -180, Rotated180(picture), 0},
        {4, 0, 0, picture, 0},
        {0, 4, 0, picture, 0},
        {3, 1, 180, Rotated180(picture), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clockwise) + " cw, " + std::to_string(c.counterClockwise) + " ccw");
        EditorFixture f(30, 12, picture);
        // Putting -1 in all four size fields shows which turns write them; half and full turns
        // must leave them as they are.
        f.state.undoWidth = f.state.undoHeight = f.state.redoWidth = f.state.redoHeight = -1;
        AdjustDialog dialog(f.window->picture(), RotateMode, f.window.get());
        for (int i = 0; i < c.clockwise; ++i) dialog.previewRotateClockwise();
        for (int i = 0; i < c.counterClockwise; ++i) dialog.previewRotateCounterClockwise();
        EXPECT_EQ(f.state.rotationAngle, c.angle);
        // The after-preview keeps its square frame whatever the angle.
        EXPECT_EQ(dialog.afterCanvas().geometry(), kSquarePreview);
        dialog.applyAdjustment();
        EXPECT_EQ(f.canvasBytes(), c.expected);
        EXPECT_EQ(f.state.lastOpResized, c.lastOpResized);
        if (c.lastOpResized == 1) {
            // A quarter turn of the 30x12 picture gives a 12x30 canvas; undo keeps 30x12 and redo
            // keeps 12x30.
            EXPECT_EQ(f.canvas().size(), QSize(12, 30));
            EXPECT_EQ(f.state.undoWidth, 30);
            EXPECT_EQ(f.state.undoHeight, 12);
            EXPECT_EQ(f.state.redoWidth, 12);
            EXPECT_EQ(f.state.redoHeight, 30);
            EXPECT_EQ(f.canvas().pos(), QPoint(267, 154));  // centred again
        } else {
            EXPECT_EQ(f.canvas().size(), QSize(30, 12));
            EXPECT_EQ(f.state.undoWidth, -1);
            EXPECT_EQ(f.state.redoHeight, -1);
        }
        EXPECT_TRUE(f.undoEnabled());
    }
}

TEST(AdjustDialog, CancelChangesNothing) {
    const PictureBytes picture = RandomPicture(20, 10, 7);
    EditorFixture f(20, 10, picture);
    AdjustDialog dialog(f.window->picture(), RotateMode, f.window.get());
    dialog.previewRotateClockwise();
    // Cancel after a pending turn leaves the canvas, the undo picture and the empty redo picture
    // as the fixture made them, with both actions disabled.
    dialog.cancelAdjustment();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(f.canvasBytes(), picture);
    EXPECT_EQ(f.state.undoPicture, picture);
    EXPECT_TRUE(f.state.redoPicture.empty());
    EXPECT_FALSE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
}

TEST(AdjustDialog, OpeningClearsTheFlagsAndAngleOfTheLastOpening) {
    const PictureBytes picture = RandomPicture(20, 10, 8);
    EditorFixture f(20, 10, picture);
    // These are leftovers from an earlier opening. The constructor zeroes them, so OK straight
    // after opening applies nothing and records equal pictures.
    f.state.horizontalFlipPending = 1;
    f.state.verticalFlipPending = 1;
    f.state.rotationAngle = 270;
    AdjustDialog dialog(f.window->picture(), FlipMode, f.window.get());
    EXPECT_EQ(f.state.horizontalFlipPending, 0);
    EXPECT_EQ(f.state.verticalFlipPending, 0);
    EXPECT_EQ(f.state.rotationAngle, 0);
    dialog.applyAdjustment();
    EXPECT_EQ(f.state.undoPicture, picture);
    f.expectUndoAndRedo(picture, picture);
}

}  // namespace
