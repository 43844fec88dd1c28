// On the X display: the main window holds its four keys system-wide from start-up and lets them
// go when it closes, while the program itself still runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <functional>

#include "app/global_state.h"
#include "app/main_window.h"
#include "platform/hotkeys.h"
#include "support/test_util.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What another program gets when it asks for the key now: "active" or "inactive".
QString ProbeKey(int virtualKey) {
    QProcess probe;
    probe.start(QStringLiteral(VEXCAP_HOTKEY_PROBE), {QString::number(virtualKey)});
    if (!probe.waitForStarted(5000)) return QStringLiteral("probe did not start");
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && timer.elapsed() < 10000) {
        probe.waitForReadyRead(100);
        out += probe.readAllStandardOutput();
    }
    probe.closeWriteChannel();  // the probe ends at the end of its input
    if (!probe.waitForFinished(5000)) probe.kill();
    const QList<QByteArray> words = out.trimmed().split(' ');
    return words.size() == 3 && words[0] == "registered" ? QString::fromLatin1(words[2]) : QString::fromLatin1(out);
}

const int kRecorderKeys[] = {kVkF10, kVkF11, kVkF12, kVkF5};

TEST(MainWindowHotkeys, HeldWhileTheWindowLivesAndFreeForOthersOnceItCloses) {
    if (!OnX11()) GTEST_SKIP() << "needs the X display";
    QApplication::setQuitOnLastWindowClosed(false);
    for (int key : kRecorderKeys) ASSERT_EQ(ProbeKey(key), "active") << key << " is held by another program";

    ScratchDir folder;
    MainWindow window(folder.path());
    window.OnMainWindowCreated();
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.isVisible(); }));
    const GlobalState& g = Globals();
    const int ids[] = {g.fullScreenHotkeyId, g.windowHotkeyId, g.regionHotkeyId, g.stopHotkeyId};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kRecorderKeys[i]);
        EXPECT_TRUE(HotkeyIsActive(ids[i]));
        EXPECT_EQ(ProbeKey(kRecorderKeys[i]), "inactive");
    }

    window.close();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kRecorderKeys[i]);
        EXPECT_FALSE(HotkeyIsActive(ids[i]));
        EXPECT_EQ(ProbeKey(kRecorderKeys[i]), "active");
    }
}

}  // namespace
