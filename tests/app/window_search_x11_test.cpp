// On a real X display with a window manager: the options window is found by its class and
// title while it is open, and by nothing else; the active window's rectangle includes its frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>

#include "app/options_window.h"
#include "platform/windows.h"
#include "support/test_util.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString Xwininfo(const QStringList& args) {
    QProcess proc;
    proc.start("xwininfo", args);
    proc.waitForFinished(10000);
    return QString::fromLocal8Bit(proc.readAllStandardOutput());
}

// The rectangle of the window manager's frame around the client window `id` (its parent), as
// xwininfo reports it.
std::optional<QRect> FrameByXwininfo(quintptr id) {
    const auto parent = QRegularExpression(R"(Parent window id: (0x[0-9a-f]+))").match(Xwininfo({"-tree", "-id", QString::number(id)}));
    if (!parent.hasMatch()) return std::nullopt;
    const QString out = Xwininfo({"-id", parent.captured(1)});
    auto number = [&](const char* label) {
        const auto m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

TEST(WindowSearchX11, OptionsWindowFoundOnlyWhileOpen) {
    if (!OnX11()) GTEST_SKIP() << "needs an X display";
    ScratchDir dir;
    QWidget owner;
    owner.setWindowTitle(kOptionsWindowTitle);  // same title, the program's ordinary class
    owner.setGeometry(300, 300, 200, 100);
    owner.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return owner.isActiveWindow(); }));
    EXPECT_EQ(FindTopWindow(kOptionsWindowClass, kOptionsWindowTitle), 0u);

    auto* options = new OptionsWindow(&owner, dir.path());
    const quintptr id = options->winId();
    options->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FindTopWindow(kOptionsWindowClass, kOptionsWindowTitle) == id; }));
    EXPECT_EQ(FindTopWindow(kOptionsWindowClass, "选项 "), 0u);
    EXPECT_EQ(FindTopWindow("(0^_^0) ", kOptionsWindowTitle), 0u);

    // The active window's rectangle is its frame.
    options->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return options->isActiveWindow(); }));
    const auto active = ForegroundWindowRect();
    const auto frame = FrameByXwininfo(id);
    ASSERT_TRUE(active.has_value());
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*active, *frame);
    EXPECT_GT(active->width(), 287);  // the frame is around the 287 x 199 window
    EXPECT_GT(active->height(), 199);

    options->CloseOptions();
    EXPECT_TRUE(ProcessEventsUntil([&] { return FindTopWindow(kOptionsWindowClass, kOptionsWindowTitle) == 0; }));
}

TEST(WindowSearchX11, NothingWithoutX11) {
    if (OnX11()) GTEST_SKIP() << "runs on the offscreen platform";
    QWidget w;
    EXPECT_FALSE(SetWindowClass(w, kOptionsWindowClass));
    EXPECT_EQ(FindTopWindow(kOptionsWindowClass, kOptionsWindowTitle), 0u);
    EXPECT_FALSE(ForegroundWindowRect().has_value());
}

}  // namespace
