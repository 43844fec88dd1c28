#include "platform/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

int ShowMessage(const QString& text, int flags, const QString& title, QWidget* parent) {
    QMessageBox box(parent);
    box.setText(text);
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
    // A short text makes a narrow box, and the window manager then cuts its title: the box is
    // made as wide as the title and the title bar's buttons need.
    constexpr int kTitleBarButtons = 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    const bool withCancel = (flags & 0x0f) == 1;
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = withCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(ok);
    if (cancel != nullptr) box.setEscapeButton(cancel);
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
