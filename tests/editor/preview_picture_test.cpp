// The adjust dialog's preview pictures.
#include <gtest/gtest.h>

#include "editor/preview_picture.h"

namespace {

// Gives each pixel the grey v as red v, green 255 - v and blue v, so a swapped channel changes the
// bytes. Greys run row by row from the top and must hold width × height values.
QImage FromRows(int width, int height, const std::vector<int>& greys) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = greys[std::size_t(y * width + x)];
            image.setPixel(x, y, qRgb(v, 255 - v, v));
        }
    }
    return image;
}

}  // namespace

TEST(PreviewPicture, ShrunkPixelsAreTheMeansOfTheSourcePixelsUnderThem) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<int> source;
        QSize size;
        std::vector<int> expected;
    };
    // In "2 x 2 blocks" the left block holds 0, 10, 20 and 30, so its mean is 15. The right block
    // holds 100, 102, 200 and 202, so its mean is 604 / 4 = 151. In "one row of three", (9 + 0 +
    // 3) / 3 = 4.
    const Case cases[] = {
        {"2 x 2 blocks", 4, 2, {0, 10, 100, 102, 20, 30, 200, 202}, {2, 1}, {15, 151}},
        // 5 columns into 2: columns 0-1 and 2-4.
        {"uneven columns", 5, 1, {0, 2, 10, 20, 30}, {2, 1}, {1, 20}},
        {"one row of three", 1, 3, {9, 0, 3}, {1, 1}, {4}},
        {"same size", 2, 1, {5, 6}, {2, 1}, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage preview = PreviewPicture(FromRows(c.width, c.height, c.source), c.size);
        ASSERT_EQ(preview.size(), c.size);
        ASSERT_EQ(preview.format(), QImage::Format_BGR888);
        EXPECT_EQ(preview, FromRows(c.size.width(), c.size.height(), c.expected));
    }
}

// Growing must equal Qt's smooth scaling converted to BGR888. A null source, or a target with zero
// width, gives a null picture.
TEST(PreviewPicture, GrowingScalesSmoothlyAndNothingGivesNothing) {
    const QImage small = FromRows(2, 1, {0, 200});
    EXPECT_EQ(PreviewPicture(small, {8, 4}),
              small.scaled(8, 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_BGR888));
    EXPECT_TRUE(PreviewPicture(QImage(), {4, 4}).isNull());
    EXPECT_TRUE(PreviewPicture(small, {0, 4}).isNull());
}
