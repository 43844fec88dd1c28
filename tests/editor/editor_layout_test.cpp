/*
 * Table-driven checks of the editor's layout arithmetic: where a canvas sits centred in its frame
 * and the scroll numbers that follow, how the adjust preview is fitted into its box, and how the
 * resize boxes turn text into pixels through an aspect ratio. Each layout case feeds the place
 * from CentredCanvasPlace straight into ScrollNumbersFor, so a wrong place shows up in both
 * checks.
 */
#include "editor/editor_layout.h"

#include <gtest/gtest.h>

#include "editor/resize_numbers.h"

namespace {

TEST(EditorLayout, CanvasCentredInFrameAndScrollNumbers) {
    struct Case {
        QSize frame, canvas;
        QPoint place;
        EditorScrollNumbers scroll;
    };
    // Every row fits place = (frame − canvas) / 2 truncated toward zero, maximum = canvas − frame
    // + 3 and position = −place: for 546 x 339 and 1000 x 100, x = −454 / 2 = −227, y = 239 / 2 =
    // 119, maxima 457 and −236.
    const Case cases[] = {
        // Larger than the frame: starts scrolled to its middle.
        {{546, 339}, {901, 701}, {-177, -181}, {358, 365, 177, 181}},
        // Smaller: positive place, negative maxima and positions.
        {{546, 339}, {101, 41}, {222, 149}, {-442, -295, -222, -149}},
        // Larger one way only.
        {{546, 339}, {1000, 100}, {-227, 119}, {457, -236, 227, -119}},
        {{546, 339}, {546, 339}, {0, 0}, {3, 3, 0, 0}},
        {{1904, 990}, {2, 2}, {951, 494}, {-1899, -985, -951, -494}},
    };
    for (const Case& c : cases) {
        const QPoint place = CentredCanvasPlace(c.frame, c.canvas);
        EXPECT_EQ(place, c.place);
        const EditorScrollNumbers n = ScrollNumbersFor(c.frame, QRect(place, c.canvas));
        EXPECT_EQ(n.horizontalMaximum, c.scroll.horizontalMaximum);
        EXPECT_EQ(n.verticalMaximum, c.scroll.verticalMaximum);
        EXPECT_EQ(n.horizontalPosition, c.scroll.horizontalPosition);
        EXPECT_EQ(n.verticalPosition, c.scroll.verticalPosition);
    }
}

TEST(EditorLayout, AdjustPreviewKeepsTheAspectInsideItsFrame) {
    struct Case {
        int width, height;
        QRect preview;
    };
    // The box is 160 x 160 at (2, 2): the longer side takes 160, the other scales, and the short
    // side is centred at 2 + (160 − side) / 2, so a 1-high preview gets 2 + 79 = 81.
    const Case cases[] = {
        {800, 600, {2, 22, 160, 120}},
        {300, 600, {42, 2, 80, 160}},
        {500, 500, {2, 2, 160, 160}},
        {3, 2, {2, 29, 160, 106}},   // trunc(2 / 3 x 160) = 106 high, trunc(82 - 53) from the top
        {1000, 1, {2, 81, 160, 1}},  // never thinner than one pixel
    };
    for (const Case& c : cases) EXPECT_EQ(FittedPreview(c.width, c.height), c.preview) << c.width << "x" << c.height;
}

TEST(ResizeNumbers, BoxesFollowEachOtherThroughTheRatio) {
    // The ratio is width over height, so a height is the width divided by it and a width is the
    // height times it.
    const float ratio = AspectRatioFrom("800", "600");
    EXPECT_EQ(AspectRatioText(ratio), "1.333");
    EXPECT_EQ(HeightTextFor("400", ratio), QString("300"));
    EXPECT_EQ(WidthTextFor("300", ratio), QString("400"));
    EXPECT_EQ(HeightTextFor("800", 2.0f), QString("400"));
    EXPECT_EQ(HeightTextFor("801", 2.0f), QString("401"));  // 400.5: ties away from zero
    EXPECT_EQ(HeightTextFor("", ratio), QString("0"));
    EXPECT_EQ(HeightTextFor("800", 0.0f), std::nullopt);
    EXPECT_EQ(PixelsFromText("640.9"), 640);
    EXPECT_EQ(PixelsFromText("12abc"), 12);
    EXPECT_EQ(PixelsFromText("abc"), 0);
}

TEST(ResizeNumbers, AcceptedSizes) {
    EXPECT_TRUE(IsAcceptedResize(1, 1));
    EXPECT_TRUE(IsAcceptedResize(kMaxResizeSide, kMaxResizeSide));
    EXPECT_FALSE(IsAcceptedResize(0, 10));
    EXPECT_FALSE(IsAcceptedResize(10, -3));
    EXPECT_FALSE(IsAcceptedResize(kMaxResizeSide + 1, 10));
}

}  // namespace
