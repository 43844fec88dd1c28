#include <gtest/gtest.h>

#include "app/main_window_layout.h"

namespace {

struct ResizeCase {
    QSize client;
    int outerWidth;
    QRect frame, rule, horizontalBar, verticalBar;  // expected
};

// Controls as the window first places them: the layout must keep what it does not compute
// (the frame's place, the rule's place and height, the bars' thickness).
const QRect kFormFrame(0, 42, 552, 324);
const QRect kFormRule(-5, 37, 797, 6);
const QRect kFormHorizontalBar(0, 368, 552, 16);
const QRect kFormVerticalBar(554, 41, 16, 320);

TEST(MainWindowLayout, PlacesThePictureViewForTheClientArea) {
    const ResizeCase cases[] = {
        {{675, 450}, 675, {0, 42, 659, 392}, {-5, 37, 725, 6}, {0, 434, 659, 16}, {659, 42, 16, 392}},
        {{616, 300}, 616, {0, 42, 600, 242}, {-5, 37, 666, 6}, {0, 284, 600, 16}, {600, 42, 16, 242}},
        {{1920, 1000}, 1930, {0, 42, 1904, 942}, {-5, 37, 1980, 6}, {0, 984, 1904, 16}, {1904, 42, 16, 942}},
        // A client area smaller than the bars gives negative sizes; the window's minimum size keeps
        // it from happening, the numbers themselves follow the same rule.
        {{10, 50}, 10, {0, 42, -6, -8}, {-5, 37, 60, 6}, {0, 34, -6, 16}, {-6, 42, 16, -8}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
        const QRect frame = ShotFrameRect(kFormFrame, c.client);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(frame.width(), c.frame.width());
        EXPECT_EQ(frame.height(), c.frame.height());
        EXPECT_EQ(ToolbarRuleRect(kFormRule, c.outerWidth), c.rule);
        const QRect horizontal = ShotHorizontalBarRect(kFormHorizontalBar, c.client, frame.width());
        EXPECT_EQ(horizontal, c.horizontalBar);
        EXPECT_EQ(horizontal.width(), c.horizontalBar.width());
        const QRect vertical = ShotVerticalBarRect(kFormVerticalBar, c.client, frame);
        EXPECT_EQ(vertical, c.verticalBar);
        EXPECT_EQ(vertical.height(), c.verticalBar.height());
    }
}

TEST(MainWindowLayout, KeepsTheFramesOwnPlaceAndTheBarsThickness) {
    const QRect frame = ShotFrameRect(QRect(7, 60, 1, 1), QSize(500, 400));
    EXPECT_EQ(frame, QRect(7, 60, 484, 324));
    EXPECT_EQ(ShotHorizontalBarRect(QRect(9, 9, 9, 20), QSize(500, 400), 484), QRect(0, 384, 484, 20));
    EXPECT_EQ(ShotVerticalBarRect(QRect(9, 9, 12, 9), QSize(500, 400), frame), QRect(484, 60, 12, 324));
    EXPECT_EQ(ToolbarRuleRect(QRect(3, 4, 5, 9), 100), QRect(3, 4, 150, 9));
}

TEST(MainWindowLayout, ScrollMaximumIsTheHiddenPartPlusThree) {
    struct {
        int canvas, frame, maximum;
    } const cases[] = {
        {2, 600, -595},  // the empty view
        {600, 600, 3},   // exactly as large as the frame
        {601, 600, 4},
        {1920, 600, 1323},
        {0, 0, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(ShotScrollMaximum(c.canvas, c.frame), c.maximum) << c.canvas;
}

TEST(MainWindowLayout, CanvasScrollsOnlyWhenStrictlyLarger) {
    EXPECT_FALSE(ShotCanvasScrolls(2, 600));
    EXPECT_FALSE(ShotCanvasScrolls(600, 600));
    EXPECT_TRUE(ShotCanvasScrolls(601, 600));
}

}  // namespace
