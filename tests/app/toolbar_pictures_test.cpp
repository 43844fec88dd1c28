/*
 * Checks the generated toolbar pictures: each valid index gives a distinct 16x15 image with an
 * alpha channel and a partly opaque drawing, and out-of-range indices give a null image. The exit
 * door colour must appear only in picture 17.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/toolbar_pictures.h"

namespace {

// Counts the pixels, row by row, for which `match` is true; a 16x15 picture gives at most 240.
int CountPixels(const QImage& image, const std::function<bool(QRgb)>& match) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(ToolbarPictures, TwentyOneDistinctPicturesOfSixteenByFifteen) {
    std::vector<QImage> pictures;
    for (int i = 0; i < kToolbarPictureCount; ++i) {
        SCOPED_TRACE(i);
        const QImage picture = ToolbarPicture(i);
        ASSERT_EQ(picture.size(), QSize(16, 15));
        EXPECT_TRUE(picture.hasAlphaChannel());
        // Something is drawn, and the ground around it stays see-through.
        const int opaque = CountPixels(picture, [](QRgb p) { return qAlpha(p) == 255; });
        EXPECT_GT(opaque, 20);
        EXPECT_LT(opaque, 16 * 15);
        // Each picture is compared with every earlier one, so together these checks prove all
        // kToolbarPictureCount pictures are distinct.
        for (const QImage& earlier : pictures) EXPECT_NE(picture, earlier);
        pictures.push_back(picture);
    }
    EXPECT_TRUE(ToolbarPicture(-1).isNull());
    EXPECT_TRUE(ToolbarPicture(kToolbarPictureCount).isNull());
}

TEST(ToolbarPictures, ExitDoorColourBelongsToTheExitPictureAlone) {
    // The alpha byte is masked off so the RGB part can be compared with kExitDoorColour, and only
    // fully opaque pixels count.
    const auto isDoor = [](QRgb p) { return qAlpha(p) == 255 && (p & 0xFFFFFF) == kExitDoorColour; };
    for (int i = 0; i < kToolbarPictureCount; ++i) {
        const int doorPixels = CountPixels(ToolbarPicture(i), isDoor);
        if (i == 17) {
            EXPECT_GE(doorPixels, 60);
        } else {
            EXPECT_EQ(doorPixels, 0) << i;
        }
    }
}

}  // namespace
