/*
 * Checks that the about window has a fixed 314 x 251 size and only a close button. It then finds
 * the one group box and checks the nine labels inside it against the table, in the order
 * findChildren lists them: text, position, and whether the text fits.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "app/about_window.h"

namespace {

TEST(AboutWindow, IsAFixedDialogWithoutMinimiseOrMaximise) {
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于"));
    // Size, minimum and maximum are all equal, so the window cannot be resized.
    EXPECT_EQ(about.size(), QSize(314, 251));
    EXPECT_EQ(about.minimumSize(), QSize(314, 251));
    EXPECT_EQ(about.maximumSize(), QSize(314, 251));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(AboutWindow, ShowsItsNineLinesInPlaceInsideTheGroupBox) {
    struct Line {
        int left, top;
        const char* text;
    };
    const Line expected[] = {
        {114, 13, "使用说明"},
        {10, 35, "开始录像：点“开始录像”并在弹出的对话框中输入"},
        {10, 50, "录像文件名即可开始录像。"},
        {10, 77, "终止录像：在任务栏中激活本程序或按下快捷键“F5”"},
        {10, 93, "即可终止屏幕录制。"},
        {10, 117, "其它快捷键："},
        {10, 134, "全屏截图-------F10"},
        {10, 149, "当前窗口截图---F11"},
        {10, 164, "自由截图-------F12"},
    };
    AboutWindow about;
    const QList<QGroupBox*> groups = about.findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->geometry(), QRect(2, -5, 302, 229));
    const QList<QLabel*> labels = groups[0]->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // The table holds UTF-8 literals, so they are decoded with fromUtf8.
        EXPECT_EQ(labels[i]->text(), QString::fromUtf8(expected[i].text));
        EXPECT_EQ(labels[i]->pos(), QPoint(expected[i].left, expected[i].top));
        EXPECT_FALSE(labels[i]->autoFillBackground());
        // The whole text fits inside the group box.
        EXPECT_LE(labels[i]->geometry().right(), 302);
        // A label narrower than its size hint would clip its text.
        EXPECT_GE(labels[i]->width(), labels[i]->sizeHint().width());
    }
}

}  // namespace
