// The screen services: the row conversion on its own, behaviour without a display, and, when a
// display is reachable, snapshots of its exact size that reuse their storage.
#include <gtest/gtest.h>

// Qt's headers (through platform/screen.h) before Xlib's macros (Status, Bool, None).
#include "platform/screen.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>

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
    bool pointer = true;
    bool rows = true;
    bool changes = true;
    QImage area;
    std::thread worker([&] {
        int x = 1;
        int y = 1;
        pointer = PointerPosition(x, y) || x != 0 || y != 0;
        rows = ScreenReadArea(4, 3, 0, 0, 4, 3, [](int, const std::uint8_t*) {});
        changes = ScreenChanges().available();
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
    EXPECT_FALSE(pointer);
    EXPECT_FALSE(rows);
    EXPECT_FALSE(changes);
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

// Paints the root window's background a colour of its own on a connection of its own (another
// client, as far as the server is concerned), and returns once the server has done it.
void PaintRoot(unsigned long pixel, int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetWindowBackground(display, DefaultRootWindow(display), pixel);
    XClearArea(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), False);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST(Screen, AreasReadAloneEqualThoseOfAWholeSnapshot) {
    if (std::getenv("DISPLAY") == nullptr || ScreenWidth() == 0) GTEST_SKIP() << "no display";
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    PaintRoot(0x336699, 0, 0, width, height);
    PaintRoot(0xCC2211, 10, height / 3, width / 2, 7);
    PaintRoot(0x11EE44, width - 9, height - 5, 9, 5);
    PictureBytes whole;
    ASSERT_TRUE(ScreenSnapshotInto(whole));
    const std::size_t stride = std::size_t(PictureStride(width));
    // Whole rows at the top, in the middle (over the painted stripe) and at the bottom, one row
    // alone; areas narrower than a row: over the stripe's left edge, one pixel, an odd width in
    // the bottom right corner; at last the whole screen. Each area larger than all before it
    // makes the shared memory grow.
    const struct {
        int left, top, right, bottom;
    } areas[] = {{0, 0, width, 3},           {0, height / 3 - 2, width, height / 3 + 9},
                 {0, height - 4, width, height}, {0, 17, width, 18},
                 {5, height / 3 - 1, 40, height / 3 + 8}, {width / 2, 9, width / 2 + 1, 10},
                 {width - 11, height - 6, width, height}, {0, 0, width, height}};
    for (const auto& a : areas) {
        SCOPED_TRACE(testing::Message() << a.left << "," << a.top << " .. " << a.right << "," << a.bottom);
        int nextRow = a.top;
        int wrong = 0;
        ASSERT_TRUE(ScreenReadArea(width, height, a.left, a.top, a.right, a.bottom, [&](int row, const std::uint8_t* pixels) {
            EXPECT_EQ(row, nextRow++) << "rows in order, top row first";
            const std::size_t at = 54 + std::size_t(height - 1 - row) * stride + 3 * std::size_t(a.left);
            if (row < 0 || row >= height) return;
            if (!std::equal(pixels, pixels + 3 * (a.right - a.left), whole.begin() + std::ptrdiff_t(at)) && ++wrong <= 5) {
                ADD_FAILURE() << "row " << row << " differs from the whole snapshot";
            }
        }));
        EXPECT_EQ(nextRow, a.bottom) << "every row handed over";
        EXPECT_EQ(wrong, 0);
    }
    // Refused, with no row handed over: another size than the screen's, areas outside the screen
    // or empty.
    const struct {
        int width, height, left, top, right, bottom;
    } refused[] = {{width - 1, height, 0, 0, width - 1, 1}, {width, height + 1, 0, 0, width, 1},
                   {width, height, 0, -1, width, 2},        {width, height, 0, height - 1, width, height + 1},
                   {width, height, -1, 0, 3, 1},            {width, height, width - 2, 0, width + 1, 1},
                   {width, height, 0, 5, width, 5},         {width, height, 7, 5, 7, 6}};
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << ": " << r.left << "," << r.top << " .. "
                                        << r.right << "," << r.bottom);
        int handed = 0;
        EXPECT_FALSE(ScreenReadArea(r.width, r.height, r.left, r.top, r.right, r.bottom,
                                    [&](int, const std::uint8_t*) { ++handed; }));
        EXPECT_EQ(handed, 0);
    }
}

TEST(Screen, ChangesAreReportedWithTheirRowsAndThePointerIsReadWhole) {
    if (std::getenv("DISPLAY") == nullptr || ScreenWidth() == 0) GTEST_SKIP() << "no display";
    ScreenChanges changes;
    if (!changes.available()) GTEST_SKIP() << "the server offers no change reports";
    std::vector<ScreenChange> reported;
    changes.wait(0, reported);  // whatever came before
    reported.clear();
    // Two windows of another client, mapped above everything: the server paints their
    // background where they appear.
    Display* client = XOpenDisplay(nullptr);
    ASSERT_NE(client, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    for (const auto& [x, y, w, h, pixel] : {std::tuple{40, 50, 30, 20, 0x102030ul}, std::tuple{5, 200, 10, 3, 0x405060ul}}) {
        attributes.background_pixel = pixel;
        const Window window = XCreateWindow(client, DefaultRootWindow(client), x, y, unsigned(w), unsigned(h), 0,
                                            CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(client, window);
    }
    XSync(client, False);
    // Other clients may draw meanwhile: look for the two rectangles among the reports.
    const auto found = [&reported](int left, int top, int right, int bottom) {
        return std::any_of(reported.begin(), reported.end(), [&](const ScreenChange& c) {
            return c.left == left && c.top == top && c.right == right && c.bottom == bottom;
        });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(found(40, 50, 70, 70) && found(5, 200, 15, 203)) && std::chrono::steady_clock::now() < end) {
        changes.wait(100'000, reported);
    }
    XCloseDisplay(client);
    EXPECT_TRUE(found(40, 50, 70, 70));
    EXPECT_TRUE(found(5, 200, 15, 203));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 37, 21);
    XSync(display, False);
    XCloseDisplay(display);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(PointerPosition(x, y));
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 21);
}
