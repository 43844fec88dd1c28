#include "platform/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QtMath>

#include <cstdio>
#include <cstdlib>

namespace {

// The window manager draws the title beside its buttons, mostly in a bold face, and shortens a
// title that lacks room: a short message would leave it only a few pixels. Room for its
// buttons, and for the title in a face up to a quarter wider than the program's bold one.
constexpr int kTitleBarButtonsRoom = 120;

void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont bold = box.font();
    bold.setBold(true);
    const int title = qCeil(QFontMetricsF(bold).horizontalAdvance(box.windowTitle()) * 1.25);
    grid->addItem(new QSpacerItem(title + kTitleBarButtonsRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Test seam: when VEXCAP_MESSAGE_TRACE names a file, every message box appends its title and
// text to it, followed by a line "--", so that the end-to-end tests can read what the user was told.
void TraceMessage(const QString& title, const QString& text) {
    const char* path = std::getenv("VEXCAP_MESSAGE_TRACE");
    if (!path || !*path) return;
    if (std::FILE* file = std::fopen(path, "ae")) {
        std::fputs((title + QLatin1Char('\n') + text + QStringLiteral("\n--\n")).toUtf8().constData(), file);
        std::fclose(file);
    }
}

}  // namespace

int ShowMessage(const QString& text, int flags, const QString& title, QWidget* parent) {
    QMessageBox box(parent);
    box.setText(text);
    // Untitled boxes bear the program's name.
    box.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The low four bits choose the buttons, the next four the icon.
    switch (flags & 0xf0) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    box.setIcon(icon);
    const bool withCancel = (flags & 0x0f) == 1;
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = withCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(ok);
    if (cancel != nullptr) box.setEscapeButton(cancel);
    WidenForTitle(box);  // last: setting the icon or the buttons lays the box out anew
    TraceMessage(box.windowTitle(), text);
    box.exec();
    return (box.clickedButton() == ok || cancel == nullptr) ? 0 : 1;
}

// One wait state, not a stack: a second SetWaitCursor before RestoreCursor must not leave the
// wait cursor behind.
void SetWaitCursor() {
    if (QApplication::overrideCursor() != nullptr) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestoreCursor() {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEvents(int maxMs) {
    if (maxMs <= 0) {
        ProcessEvents();
        return;
    }
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
