/*
 * Builds the fixed-size "关于" dialog: a group box fills it, and each entry of a table becomes a
 * label at that entry's pixel position.
 */
#include "app/about_window.h"

#include <QGroupBox>
#include <QLabel>

namespace {

struct AboutLine {
    int left;
    int top;
    const char* text;
};

// Each entry gives a label's left and top, in the group box's coordinates, and its UTF-8 text.
// Labels are made in table order.
constexpr AboutLine kAboutLines[] = {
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

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("AboutWindow");
    setWindowTitle("关于");
    setFixedSize(314, 251);

    auto* group = new QGroupBox(this);
    group->setObjectName("AboutGroup");
    group->setGeometry(2, -5, 302, 229);
    for (const AboutLine& line : kAboutLines) {
        auto* label = new QLabel(QString::fromUtf8(line.text), group);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->move(line.left, line.top);
        // The labels are placed by hand, not in a layout, so adjustSize is what sizes each one to
        // fit its text.
        label->adjustSize();
    }
}
