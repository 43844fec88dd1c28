// The screen services: the row conversion on its own, behaviour without a display, and, when a
// display is reachable, snapshots of its exact size that reuse their storage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/screen.h"

TEST(ConvertBgrxToPictureRows, BottomUpRowsWithZeroPadding) {
    for (int width = 1; width <= 5; ++width) {
        for (int height = 1; height <= 3; ++height) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const std::size_t sourceStride = std::size_t(width) * 4 + 8;  // servers may pad rows
            std::vector<std::uint8_t> source(sourceStride * height, 0xEE);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* p = source.data() + y * sourceStride + 4 * x;
                    p[0] = std::uint8_t(1 + 10 * x + y);      // blue
                    p[1] = std::uint8_t(100 + x + 20 * y);    // green
                    p[2] = std::uint8_t(250 - 3 * x - 7 * y); // red
                    p[3] = 0x77;                              // unused
                }
            }
            const int stride = PictureStride(width);
            std::vector<std::uint8_t> rows(std::size_t(stride) * height, 0xAB);
            ConvertBgrxToPictureRows(source.data(), sourceStride, width, height, rows.data());
            for (int row = 0; row < height; ++row) {
                const int y = height - 1 - row;
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = rows.data() + row * stride + 3 * x;
                    EXPECT_EQ(p[0], 1 + 10 * x + y);
                    EXPECT_EQ(p[1], 100 + x + 20 * y);
                    EXPECT_EQ(p[2], 250 - 3 * x - 7 * y);
                }
                for (int pad = 3 * width; pad < stride; ++pad) EXPECT_EQ(rows[row * stride + pad], 0);
            }
        }
    }
}

TEST(ConvertBgrxToPictureRows, WideRowsMatchAPlainLoop) {
    // Widths around the vector lengths, with the vector loop's tail.
    for (int width : {31, 32, 33, 1021, 1920}) {
        SCOPED_TRACE(width);
        const int height = 3;
        std::vector<std::uint8_t> source(std::size_t(width) * 4 * height);
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i * 2654435761u >> 13);
        const int stride = PictureStride(width);
        std::vector<std::uint8_t> rows(std::size_t(stride) * height, 0xAB);
        ConvertBgrxToPictureRows(source.data(), std::size_t(width) * 4, width, height, rows.data());
        std::vector<std::uint8_t> expected(rows.size(), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    expected[std::size_t(height - 1 - y) * stride + 3 * x + c] = source[(std::size_t(y) * width + x) * 4 + c];
                }
            }
        }
        EXPECT_EQ(rows, expected);
    }
}

TEST(Screen, WithoutADisplayEverythingIsEmpty) {
    // A fresh thread opens its own connection; with no display it must fail softly.
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    PictureBytes snapshot{1, 2, 3};
    bool into = true;
    int width = -1;
    int mouse = -1;
    QImage area;
    std::thread worker([&] {
        snapshot = ScreenSnapshot();
        PictureBytes reused;
        into = ScreenSnapshotInto(reused);
        width = ScreenWidth() + ScreenHeight();
        mouse = MouseX() + MouseY();
        area = ScreenArea(0, 0, 4, 3);
    });
    worker.join();
    if (saved != nullptr) setenv("DISPLAY", display.c_str(), 1);
    EXPECT_TRUE(snapshot.empty());
    EXPECT_FALSE(into);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(mouse, 0);
    ASSERT_EQ(area.size(), QSize(4, 3));
    QImage black(4, 3, QImage::Format_BGR888);
    black.fill(Qt::black);
    EXPECT_EQ(area, black);
}

TEST(Screen, SnapshotsHaveTheScreenSizeAndReuseTheirStorage) {
    if (std::getenv("DISPLAY") == nullptr || ScreenWidth() == 0) GTEST_SKIP() << "no display";
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    PictureBytes bytes;
    ASSERT_TRUE(ScreenSnapshotInto(bytes));
    ASSERT_TRUE(IsPictureBytes(bytes));
    EXPECT_EQ(PictureBytesWidth(bytes), width);
    EXPECT_EQ(PictureBytesHeight(bytes), height);
    EXPECT_EQ(bytes.size(), std::size_t(54 + PictureStride(width) * height));
    const std::uint8_t* storage = bytes.data();
    ASSERT_TRUE(ScreenSnapshotInto(bytes));
    EXPECT_EQ(bytes.data(), storage) << "the same size reuses the block";

    // Another thread has its own connection and sees the same screen size.
    PictureBytes other;
    std::thread worker([&] { other = ScreenSnapshot(); });
    worker.join();
    EXPECT_EQ(other.size(), bytes.size());

    // A rectangle over the top-left corner: what lies outside the screen is black.
    const QImage area = ScreenArea(-2, -1, 3, 2);
    ASSERT_EQ(area.size(), QSize(3, 2));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(area.pixel(x, 0), qRgb(0, 0, 0));
    EXPECT_EQ(area.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(area.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_TRUE(ScreenArea(width, height, 2, 2).pixel(0, 0) == qRgb(0, 0, 0)) << "wholly outside";
}
