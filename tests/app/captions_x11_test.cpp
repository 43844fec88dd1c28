// On a real X display with a window manager: the captions the window manager shows. Untitled
// message boxes bear the program's name, other windows exactly their own title, and the
// processing window no caption text at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include "app/options_window.h"
#include "app/processing_window.h"
#include "app/program_entry.h"
#include "platform/messages.h"
#include "support/test_util.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A UTF-8 property of a window, as xprop reads it; nothing when it is not set.
std::optional<QString> Property(quintptr id, const char* name) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(id), "-notype", name});
    xprop.waitForFinished(10000);
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = out.indexOf('"');
    if (quote < 0 || !out.endsWith('"')) return std::nullopt;
    return out.mid(quote + 1, out.size() - quote - 2);
}

// The caption the window manager shows for the mapped window `id`.
std::optional<QString> ShownCaption(quintptr id) {
    std::optional<QString> caption;
    ProcessEventsUntil([&] { return (caption = Property(id, "_NET_WM_VISIBLE_NAME")).has_value(); });
    return caption;
}

class CaptionsX11 : public testing::Test {
protected:
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X display";
        QApplication::setApplicationName(kProgramName);
    }
};

TEST_F(CaptionsX11, UntitledMessageBoxesBearTheProgramsName) {
    for (const QString& title : {QString(), QStringLiteral("错误")}) {
        std::optional<QString> shown;
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            ProcessEventsUntil([&] { return (box = QApplication::activeModalWidget()) != nullptr && box->isVisible(); });
            ASSERT_NE(box, nullptr);
            shown = ShownCaption(box->winId());
            box->close();
        });
        ShowMessage(QStringLiteral("您还没有关闭当前窗口呢"), kMessagePlain, title);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, title.isEmpty() ? kProgramName : title);
    }
}

TEST_F(CaptionsX11, OptionsWindowShowsExactlyItsTitle) {
    ScratchDir dir;
    QWidget owner;
    auto* options = new OptionsWindow(&owner, dir.path());
    options->show();
    EXPECT_EQ(ShownCaption(options->winId()), kOptionsWindowTitle);
    EXPECT_EQ(Property(options->winId(), "_NET_WM_NAME"), kOptionsWindowTitle);
    options->close();
}

TEST_F(CaptionsX11, ProcessingWindowShowsNoCaptionText) {
    ProcessingWindow window;
    window.show();
    const auto shown = ShownCaption(window.winId());
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->trimmed().isEmpty()) << shown->toStdString();
}

}  // namespace
