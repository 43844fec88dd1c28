// Every carried skin, as the engine applies it: disabled controls look disabled, and a scroll
// bar's handle stands out from its groove.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "skin/embedded_skins.h"
#include "support/carried_skin.h"

namespace {

// Perceived lightness, 0 to 255.
int Lightness(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// The darkest pixel of a widget's picture: the ink of its text.
int DarkestInk(QWidget& widget) {
    const QImage picture = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, Lightness(picture.pixel(x, y)));
    }
    return darkest;
}

// The lightness of the middle of `bar`'s handle and of the middle of its empty groove.
std::pair<int, int> HandleAndGroove(QScrollBar& bar) {
    const QImage picture = bar.grab().toImage();
    const int middle = bar.width() / 2;
    // The handle sits at the top (value 0, a page of half the range); the groove's empty part
    // lies between it and the lower arrow.
    return {Lightness(picture.pixel(middle, bar.height() * 3 / 10)), Lightness(picture.pixel(middle, bar.height() * 7 / 10))};
}

TEST(SkinLook, DisabledControlsAndScrollHandlesStandOutInEverySkin) {
    QWidget window;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    window.setFont(font);
    QRadioButton radio(QStringLiteral("BMP格式"), &window);
    QCheckBox check(QStringLiteral("按下热键后立即弹出截图窗口"), &window);
    QPushButton button(QStringLiteral("浏览"), &window);
    QScrollBar bar(Qt::Vertical, &window);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.setGeometry(0, 0, 16, 300);
    window.show();
    for (int n = 1; n <= kEmbeddedSkinCount; ++n) {
        SCOPED_TRACE(testing::Message() << "skin " << n);
        ASSERT_EQ(AttachCarriedSkin(n), 1);
        QApplication::processEvents();
        for (QWidget* control : std::initializer_list<QWidget*>{&radio, &check, &button}) {
            control->setEnabled(true);
            const int enabled = DarkestInk(*control);
            control->setEnabled(false);
            const int disabled = DarkestInk(*control);
            control->setEnabled(true);
            EXPECT_GE(disabled - enabled, 60) << control->metaObject()->className() << ": enabled " << enabled
                                              << ", disabled " << disabled;
        }
        const auto [handle, groove] = HandleAndGroove(bar);
        EXPECT_GE(std::abs(handle - groove), 40) << "handle " << handle << ", groove " << groove;
    }
}

}  // namespace
