// The player's window on a 1920x1080 screen: the texts of its control panel are whole, also the
// longest ones a recording gives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include "player/player_layout.h"
#include "player/player_window.h"

namespace {

// The label's caption is drawn whole, and the label lies inside the panel clear of its edge.
void ExpectWhole(PanelLabel& label, const QString& caption) {
    label.setCaption(caption);
    EXPECT_EQ(label.shownCaption(), caption) << caption.toStdString();
    EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(caption), label.captionRoom().width()) << caption.toStdString();
    EXPECT_LE(label.fontMetrics().height(), label.captionRoom().height()) << caption.toStdString();
    const QRect panel = label.parentWidget()->rect();
    EXPECT_TRUE(panel.contains(label.geometry())) << caption.toStdString();
}

TEST(PlayerTextsFit, ControlPanelLabels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));
    PlayerWindow window;
    window.showMaximized();
    QApplication::processEvents();
    ControlPanel& panel = window.panel();
    ExpectWhole(panel.titleStrip(), panel.titleStrip().caption());
    ExpectWhole(panel.currentTimeCaption(), panel.currentTimeCaption().caption());
    ExpectWhole(panel.fileNameLabel(), QStringLiteral("文件名：录象 2026-12-15.exe"));
    // 100 minutes and more: the times take a third digit.
    for (const int seconds : {0, 59 * 60 + 59, 100 * 60, 999 * 60 + 59}) {
        ExpectWhole(panel.totalTimeLabel(), QStringLiteral("总时间：") + MinutesSecondsText(seconds));
        ExpectWhole(panel.currentTimeLabel(), MinutesSecondsText(seconds));
    }
    // The total time keeps clear of the caption beside it.
    EXPECT_LT(panel.totalTimeLabel().geometry().right(), panel.currentTimeCaption().x());
}

// A file name too long for the panel is shortened in the middle, keeping its start and its end.
TEST(PlayerTextsFit, LongFileNamesAreShortenedInTheMiddle) {
    PlayerWindow window;
    PanelLabel& label = window.panel().fileNameLabel();
    const QString caption = QStringLiteral("文件名：") + QString(60, QLatin1Char('x')) + QStringLiteral("结尾.exe");
    label.setCaption(caption);
    const QString shown = label.shownCaption();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("文件名："))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("结尾.exe"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(shown), label.captionRoom().width());
    EXPECT_LE(label.geometry().right(), window.panel().width() - 1);
}

}  // namespace
