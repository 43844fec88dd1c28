// The Canvas: exact PictureBytes, its two layers, resizing, and drawing (stretch, mirror,
// invert, pointer masks, copies between canvases, rectangles).
#include <gtest/gtest.h>

#include <QPen>
#include <functional>

#include "platform/canvas.h"
#include "support/picture_fixtures.h"

namespace {

Picture PictureOf(const QImage& image) { return Picture{image.convertToFormat(QImage::Format_BGR888), {}, {}}; }

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(QColor::fromRgb(colour));
    return image;
}

// Canvases are not shown: resizing a hidden widget sends no resize event, which is also how
// the recorder resizes its picture while its window is hidden.
void SizeCanvas(Canvas& canvas, int width, int height) { MoveControl(canvas, 0, 0, width, height); }

const Bgr kWhite{255, 255, 255};
const Bgr kBlack{0, 0, 0};

}  // namespace

TEST(Canvas, PictureBytesHaveExactlyTheCanvasSize) {
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        Canvas canvas;
        SizeCanvas(canvas, width, 3);
        canvas.drawPicture(PictureOf(PatternImage(width, 3)), 0, 0);
        const PictureBytes bytes = CanvasPictureBytes(canvas);
        const int stride = PictureStride(width);
        ASSERT_EQ(bytes.size(), std::size_t(54 + stride * 3));
        EXPECT_EQ(ReadLE<std::uint32_t>(bytes.data() + 34), std::uint32_t(stride * 3)) << "biSizeImage";
        EXPECT_EQ(ReadLE<std::uint32_t>(bytes.data() + 2), std::uint32_t(54 + stride * 3)) << "bfSize";
        EXPECT_EQ(ReadLE<std::int32_t>(bytes.data() + 18), width);
        EXPECT_EQ(ReadLE<std::int32_t>(bytes.data() + 22), 3);
        for (int row = 0; row < 3; ++row) {
            for (int pad = 3 * width; pad < stride; ++pad) EXPECT_EQ(bytes[54 + row * stride + pad], 0);
        }
        EXPECT_EQ(PictureBytesToImage(bytes), PatternImage(width, 3));
    }
}

TEST(Canvas, ClearShowsTheBackgroundAgain) {
    Canvas canvas;
    SizeCanvas(canvas, 4, 3);
    EXPECT_EQ(canvas.image(), Filled(4, 3, qRgb(255, 255, 255))) << "a new canvas is white";

    const PictureBytes background = ImageToPictureBytes(PatternImage(4, 3));
    canvas.setBackgroundPicture(background);
    EXPECT_EQ(CanvasPictureBytes(canvas), background);

    canvas.drawPicture(PictureOf(Filled(2, 2, qRgb(9, 9, 9))), 1, 1);
    EXPECT_EQ((PixelAt(canvas.image(), 2, 2)), (Bgr{9, 9, 9}));
    EXPECT_NE(CanvasPictureBytes(canvas), background);

    ClearCanvas(canvas);
    EXPECT_EQ(CanvasPictureBytes(canvas), background);

    // A new background replaces the drawing too.
    canvas.drawPicture(PictureOf(Filled(4, 3, qRgb(1, 2, 3))), 0, 0);
    canvas.setBackgroundPicture(ImageToPictureBytes(Filled(4, 3, qRgb(7, 7, 7))));
    EXPECT_EQ(canvas.image(), Filled(4, 3, qRgb(7, 7, 7)));

    // Without a background, clearing gives white.
    Canvas plain;
    SizeCanvas(plain, 3, 2);
    plain.drawPicture(PictureOf(PatternImage(3, 2)), 0, 0);
    ClearCanvas(plain);
    EXPECT_EQ(plain.image(), Filled(3, 2, qRgb(255, 255, 255)));
}

TEST(Canvas, BackgroundOfAnotherSize) {
    // At its own size from the top left: cut off, or white beyond it.
    Canvas canvas;
    SizeCanvas(canvas, 3, 2);
    canvas.setBackgroundImage(PatternImage(5, 4));
    EXPECT_EQ(canvas.image(), PatternImage(5, 4).copy(0, 0, 3, 2));
    canvas.setBackgroundImage(PatternImage(2, 1));
    EXPECT_EQ((PixelAt(canvas.image(), 1, 0)), (PixelAt(PatternImage(2, 1), 1, 0)));
    EXPECT_EQ((PixelAt(canvas.image(), 2, 0)), kWhite);
    EXPECT_EQ((PixelAt(canvas.image(), 0, 1)), kWhite);

    // Stretched to the canvas (the previews).
    Canvas preview;
    preview.setBackgroundMode(BackgroundMode::Stretch);
    SizeCanvas(preview, 4, 2);
    preview.setBackgroundImage(Filled(40, 20, qRgb(30, 60, 90)));
    EXPECT_EQ(preview.image(), Filled(4, 2, qRgb(30, 60, 90)));
}

TEST(Canvas, ResizingKeepsTheTopLeftAndFillsWhite) {
    Canvas canvas;
    SizeCanvas(canvas, 4, 3);
    canvas.drawPicture(PictureOf(PatternImage(4, 3)), 0, 0);

    MoveControl(canvas, 10, 20, 6, 5);
    EXPECT_EQ(canvas.pos(), QPoint(10, 20));
    ASSERT_EQ(canvas.image().size(), QSize(6, 5));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Bgr expected = x < 4 && y < 3 ? PixelAt(PatternImage(4, 3), x, y) : kWhite;
            EXPECT_EQ((PixelAt(canvas.image(), x, y)), expected) << x << "," << y;
        }
    }
    MoveControl(canvas, {}, {}, 2, 2);
    EXPECT_EQ(canvas.pos(), QPoint(10, 20)) << "omitted values are kept";
    EXPECT_EQ(canvas.image(), PatternImage(4, 3).copy(0, 0, 2, 2));

    // A region drag of a few pixels gives negative sizes: an empty canvas, no crash.
    MoveControl(canvas, 0, 0, -4, -4);
    EXPECT_EQ(canvas.size(), QSize(0, 0));
    const PictureBytes empty = CanvasPictureBytes(canvas);
    ASSERT_EQ(empty.size(), 54u);
    EXPECT_EQ(ReadLE<std::int32_t>(empty.data() + 18), 0);
    canvas.drawPicture(PictureOf(PatternImage(3, 3)), 0, 0);
    DrawRectangle(canvas, 0, 0, 5, 5);
    ClearCanvas(canvas);
}

TEST(Canvas, MirrorsWithNegativeSizes) {
    const QImage source = PatternImage(5, 3);
    struct Case {
        const char* name;
        int x, y;
        std::optional<int> width, height;
        bool flipX, flipY;
    };
    const Case cases[] = {
        {"left to right", 5, 0, -5, {}, true, false},
        {"top to bottom", 0, 3, {}, -3, false, true},
        {"both", 5, 3, -5, -3, true, true},
        {"neither", 0, 0, {}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        SizeCanvas(canvas, 5, 3);
        canvas.drawPicture(PictureOf(source), c.x, c.y, c.width, c.height);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const int sx = c.flipX ? 4 - x : x;
                const int sy = c.flipY ? 2 - y : y;
                EXPECT_EQ((PixelAt(canvas.image(), x, y)), (PixelAt(source, sx, sy))) << x << "," << y;
            }
        }
    }
}

TEST(Canvas, StretchesToTheGivenSize) {
    // Two flat halves, stretched: each half keeps its colour away from the seam.
    QImage halves(4, 2, QImage::Format_BGR888);
    halves.fill(Qt::black);
    for (int y = 0; y < 2; ++y) {
        for (int x = 2; x < 4; ++x) halves.setPixel(x, y, qRgb(255, 255, 255));
    }
    Canvas canvas;
    SizeCanvas(canvas, 16, 6);
    canvas.drawPicture(PictureOf(halves), 0, 0, 16, 6);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ((PixelAt(canvas.image(), 0, y)), kBlack);
        EXPECT_EQ((PixelAt(canvas.image(), 5, y)), kBlack);
        EXPECT_EQ((PixelAt(canvas.image(), 10, y)), kWhite);
        EXPECT_EQ((PixelAt(canvas.image(), 15, y)), kWhite);
    }
    // Shrinking a flat picture keeps its colour exactly and covers exactly the target.
    Canvas small;
    SizeCanvas(small, 5, 5);
    small.drawPicture(PictureOf(Filled(50, 30, qRgb(12, 34, 56))), 1, 1, 3, 2);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ((PixelAt(small.image(), x, y)), inside ? (Bgr{56, 34, 12}) : kWhite) << x << "," << y;
        }
    }
    // Stretched and mirrored at once.
    Canvas both;
    SizeCanvas(both, 16, 6);
    both.drawPicture(PictureOf(halves), 16, 0, -16, 6);
    EXPECT_EQ((PixelAt(both.image(), 0, 0)), kWhite);
    EXPECT_EQ((PixelAt(both.image(), 15, 0)), kBlack);
}

TEST(Canvas, InvertingCopyWritesTheComplementOfTheSource) {
    Canvas canvas;
    SizeCanvas(canvas, 4, 3);
    const QImage pattern = PatternImage(4, 3);
    canvas.setBackgroundImage(pattern);
    // Drawing the canvas's own picture inverted is the editor's negative; twice gives it back.
    const auto own = LoadPicture(CanvasPictureBytes(canvas));
    ASSERT_TRUE(own);
    canvas.drawPicture(*own, 0, 0, {}, {}, DrawMode::Invert);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ((PixelAt(canvas.image(), x, y)), Inverted(PixelAt(pattern, x, y)));
    }
    const auto negative = LoadPicture(CanvasPictureBytes(canvas));
    canvas.drawPicture(*negative, 0, 0, {}, {}, DrawMode::Invert);
    EXPECT_EQ(canvas.image(), pattern);
    // The result depends on the source only, not on what lay below.
    canvas.drawPicture(PictureOf(Filled(2, 1, qRgb(10, 20, 30))), 1, 1, {}, {}, DrawMode::Invert);
    EXPECT_EQ((PixelAt(canvas.image(), 1, 1)), (Bgr{225, 235, 245}));
}

TEST(Canvas, PointerLeavesTransparentPixelsAndInvertsItsInside) {
    const auto pointer = LoadPicture(PointerFile());
    ASSERT_TRUE(pointer);
    const QImage below = PatternImage(5, 5).scaled(12, 8).convertToFormat(QImage::Format_BGR888);
    Canvas canvas;
    SizeCanvas(canvas, 12, 8);
    canvas.setBackgroundImage(below);
    canvas.drawPicture(*pointer, 3, 2);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int px = x - 3;
            const int py = y - 2;
            const char kind = px >= 0 && px < 8 && py >= 0 && py < 4 ? kPointerRows[py][px] : 't';
            Bgr expected = PixelAt(below, x, y);
            if (kind == 'i') expected = Inverted(expected);
            if (kind == 'b') expected = kBlack;
            if (kind == 'w') expected = kWhite;
            EXPECT_EQ((PixelAt(canvas.image(), x, y)), expected) << x << "," << y << " " << kind;
        }
    }
    // Partly outside the canvas: the visible part only.
    Canvas corner;
    SizeCanvas(corner, 3, 3);
    corner.setBackgroundImage(Filled(3, 3, qRgb(100, 100, 100)));
    corner.drawPicture(*pointer, -1, 1);
    EXPECT_EQ((PixelAt(corner.image(), 0, 2)), (Bgr{155, 155, 155})) << "pointer pixel 1,1 inverts";
    EXPECT_EQ((PixelAt(corner.image(), 0, 1)), (Bgr{100, 100, 100})) << "pointer pixel 1,0 is transparent";
}

TEST(Canvas, CopyAreaPlacesTheRectangleAtTheOriginOfTheTarget) {
    Canvas source;
    SizeCanvas(source, 5, 4);
    source.setBackgroundImage(PatternImage(5, 4));

    Canvas target;
    SizeCanvas(target, 4, 3);
    target.setBackgroundImage(Filled(4, 3, qRgb(1, 1, 1)));
    // 3 x 2 from (3, 3): only the pixels (3..4, 3) lie inside the source.
    CopyCanvasArea(source, QRect(3, 3, 3, 2), target);
    EXPECT_EQ(target.size(), QSize(4, 3)) << "the copy does not size the target";
    EXPECT_EQ((PixelAt(target.image(), 0, 0)), (PixelAt(PatternImage(5, 4), 3, 3)));
    EXPECT_EQ((PixelAt(target.image(), 1, 0)), (PixelAt(PatternImage(5, 4), 4, 3)));
    EXPECT_EQ((PixelAt(target.image(), 2, 0)), kBlack) << "outside the source";
    EXPECT_EQ((PixelAt(target.image(), 0, 1)), kBlack) << "outside the source";
    EXPECT_EQ((PixelAt(target.image(), 3, 0)), (Bgr{1, 1, 1})) << "beyond the copy";
    EXPECT_EQ((PixelAt(target.image(), 0, 2)), (Bgr{1, 1, 1})) << "beyond the copy";

    // The whole source by default.
    Canvas whole;
    SizeCanvas(whole, 5, 4);
    CopyCanvasArea(source, std::nullopt, whole);
    EXPECT_EQ(whole.image(), PatternImage(5, 4));

    // Empty or negative rectangles copy nothing.
    Canvas untouched;
    SizeCanvas(untouched, 2, 2);
    CopyCanvasArea(source, QRect(1, 1, -4, 0), untouched);
    EXPECT_EQ(untouched.image(), Filled(2, 2, qRgb(255, 255, 255)));
}

namespace {
// A canvas whose pixels come from elsewhere, like the capture overlay's.
class ElsewhereCanvas : public Canvas {
public:
    QImage copyArea(const QRect& area) const override { return Filled(area.width(), area.height(), qRgb(5, 6, 7)); }
};
}  // namespace

TEST(Canvas, CopyAreaTakesPixelsFromAnOverridingSource) {
    ElsewhereCanvas source;
    SizeCanvas(source, 3, 3);
    Canvas target;
    SizeCanvas(target, 2, 2);
    CopyCanvasArea(source, QRect(0, 0, 2, 2), target);
    EXPECT_EQ(target.image(), Filled(2, 2, qRgb(5, 6, 7)));
}

TEST(Canvas, RectangleOutlineWithThePen) {
    const QImage background = Filled(20, 20, qRgb(255, 255, 255));
    QImage first;
    // Corners in either order give the same outline.
    for (const QRect& corners : {QRect(QPoint(4, 5), QPoint(15, 12)), QRect(QPoint(15, 12), QPoint(4, 5))}) {
        Canvas canvas;
        SizeCanvas(canvas, 20, 20);
        canvas.setBackgroundImage(background);
        canvas.setPen(QPen(QColor(128, 128, 128), 2));
        DrawRectangle(canvas, corners.left(), corners.top(), corners.right(), corners.bottom());
        const QImage drawn = canvas.image();
        EXPECT_EQ((PixelAt(drawn, 4, 8)), (Bgr{128, 128, 128})) << "left edge";
        EXPECT_EQ((PixelAt(drawn, 15, 8)), (Bgr{128, 128, 128})) << "right edge";
        EXPECT_EQ((PixelAt(drawn, 10, 5)), (Bgr{128, 128, 128})) << "top edge";
        EXPECT_EQ((PixelAt(drawn, 10, 12)), (Bgr{128, 128, 128})) << "bottom edge";
        EXPECT_EQ((PixelAt(drawn, 10, 8)), kWhite) << "the inside is not filled";
        EXPECT_EQ((PixelAt(drawn, 1, 1)), kWhite) << "outside";
        // Nothing of the outline lies 2 pixels inside the corners (the region shot's inset).
        for (int y = 7; y <= 10; ++y) {
            for (int x = 6; x <= 13; ++x) EXPECT_EQ((PixelAt(drawn, x, y)), kWhite) << x << "," << y;
        }
        if (first.isNull()) first = drawn;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                EXPECT_EQ((PixelAt(drawn, x, y)), (PixelAt(first, x, y))) << x << "," << y;
            }
        }
        ClearCanvas(canvas);
        EXPECT_EQ(canvas.image(), background) << "the outline belongs to the drawing";
    }
}

TEST(Canvas, DrawPictureBytesIsAWholeFrameAtItsPlace) {
    Canvas canvas;
    SizeCanvas(canvas, 5, 4);
    const PictureBytes frame = ImageToPictureBytes(PatternImage(3, 3));
    canvas.drawPictureBytes(frame, 3, 2);
    EXPECT_EQ((PixelAt(canvas.image(), 3, 2)), (PixelAt(PatternImage(3, 3), 0, 0)));
    EXPECT_EQ((PixelAt(canvas.image(), 4, 3)), (PixelAt(PatternImage(3, 3), 1, 1)));
    EXPECT_EQ((PixelAt(canvas.image(), 2, 2)), kWhite);
    canvas.drawPictureBytes(ImageToPictureBytes(PatternImage(5, 4)));
    EXPECT_EQ(canvas.image(), PatternImage(5, 4));
    PictureBytes damaged = frame;
    damaged.resize(60);
    canvas.drawPictureBytes(damaged);
    EXPECT_EQ(canvas.image(), PatternImage(5, 4)) << "damaged bytes draw nothing";
    // The inverting copy, here of the canvas's own picture onto itself.
    canvas.drawPictureBytes(CanvasPictureBytes(canvas), 0, 0, DrawMode::Invert);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(canvas.image(), x, y), Inverted(PixelAt(PatternImage(5, 4), x, y)));
    }
}

TEST(Canvas, BackgroundOfTheCanvasSizeStaysApartFromTheDrawing) {
    // The picture shown shares the background's pixels until something is drawn over it; the
    // drawing must never reach the background, nor the picture handed in.
    Canvas canvas;
    SizeCanvas(canvas, 4, 3);
    const QImage background = PatternImage(4, 3);
    canvas.setBackgroundImage(background);
    EXPECT_EQ(canvas.image(), background);
    canvas.drawPicture(PictureOf(Filled(2, 2, qRgb(1, 2, 3))), 1, 1);
    canvas.drawPictureBytes(ImageToPictureBytes(Filled(1, 1, qRgb(9, 9, 9))), 0, 0, DrawMode::Invert);
    EXPECT_EQ(background, PatternImage(4, 3));
    EXPECT_NE(canvas.image(), background);
    ClearCanvas(canvas);
    EXPECT_EQ(canvas.image(), background);
}

TEST(Canvas, ChangedPicturesBecomeTheBackgroundInPlace) {
    const auto invert = [](QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            std::uint8_t* row = image.scanLine(y);
            for (int i = 0; i < 3 * image.width(); ++i) row[i] = std::uint8_t(255 - row[i]);
        }
    };
    QImage inverted = PatternImage(4, 3);
    invert(inverted);
    Canvas canvas;
    SizeCanvas(canvas, 4, 3);
    canvas.setBackgroundImage(PatternImage(4, 3));
    const uchar* pixels = canvas.image().constBits();
    canvas.changePicture(invert);
    EXPECT_EQ(canvas.image(), inverted);
    EXPECT_EQ(canvas.image().constBits(), pixels);  // changed where it was, not copied
    // The change is the background now: drawn over and cleared, it shows again.
    canvas.drawPicture(PictureOf(Filled(2, 2, qRgb(1, 2, 3))), 1, 1);
    ClearCanvas(canvas);
    EXPECT_EQ(canvas.image(), inverted);
    // A copy held outside the canvas is never changed with it.
    const QImage held = canvas.image();
    canvas.changePicture(invert);
    EXPECT_EQ(held, inverted);
    EXPECT_EQ(canvas.image(), PatternImage(4, 3));
    // Released, the canvas is white at its size, and at any new one.
    canvas.releasePicture();
    EXPECT_EQ(canvas.image(), Filled(4, 3, qRgb(255, 255, 255)));
    canvas.releasePicture();
    SizeCanvas(canvas, 2, 5);
    EXPECT_EQ(canvas.image(), Filled(2, 5, qRgb(255, 255, 255)));
}

TEST(Canvas, PaintingShowsWhatTheCanvasHolds) {
    // The window system is painted from a separate 32-bit copy, refreshed for changed parts only:
    // after every kind of change the painted widget must equal the canvas's picture.
    Canvas canvas;
    SizeCanvas(canvas, 6, 5);
    const auto pointer = LoadPicture(PointerFile());
    ASSERT_TRUE(pointer);
    const auto painted = [&canvas] { return canvas.grab().toImage().convertToFormat(QImage::Format_BGR888); };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"background", [&] { canvas.setBackgroundImage(PatternImage(5, 5)); }},
        {"picture", [&] { canvas.drawPicture(PictureOf(Filled(2, 2, qRgb(1, 2, 3))), 3, 3); }},
        {"pointer", [&] { canvas.drawPicture(*pointer, 1, 0); }},
        {"rectangle", [&] { DrawRectangle(canvas, 0, 0, 4, 3); }},
        {"frame", [&] { canvas.drawPictureBytes(ImageToPictureBytes(PatternImage(2, 3)), 4, 1); }},
        {"grown", [&] { MoveControl(canvas, {}, {}, 8, 7); }},
        {"clear", [&] { ClearCanvas(canvas); }},
        {"shrunk", [&] { MoveControl(canvas, {}, {}, 3, 2); }},
        {"image", [&] { canvas.setImage(PatternImage(3, 2)); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        EXPECT_EQ(painted(), canvas.image()) << "after " << name;
    }
}

TEST(Canvas, PaintingALargeCanvasShowsThePaintedPart) {
    // Canvases larger than two 4K screens are painted without a full 32-bit copy.
    Canvas canvas;
    SizeCanvas(canvas, 8000, 2100);
    canvas.drawPicture(PictureOf(PatternImage(5, 5)), 7995, 2095);
    const QRect corner(7992, 2092, 8, 8);
    const auto painted = [&canvas](const QRect& area) {
        return canvas.grab(area).toImage().convertToFormat(QImage::Format_BGR888);
    };
    EXPECT_EQ(painted(corner), canvas.image().copy(corner));
    canvas.drawPictureBytes(ImageToPictureBytes(Filled(3, 3, qRgb(7, 8, 9))), 7996, 2096, DrawMode::Invert);
    EXPECT_EQ(painted(corner), canvas.image().copy(corner));
    EXPECT_EQ(painted(QRect(0, 0, 4, 4)), Filled(4, 4, qRgb(255, 255, 255)).convertToFormat(QImage::Format_BGR888));
}
