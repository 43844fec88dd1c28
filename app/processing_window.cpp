#include "app/processing_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/text_fit.h"

ProcessingWindow::ProcessingWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ProcessingWindow"));
    // No caption text: Qt would put the program's name in place of an empty title.
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(209, 68);
    label_ = new QLabel(QStringLiteral("录象文件处理中请稍侯..."), this);
    label_->setObjectName(QStringLiteral("ProcessingLabel"));
    label_->setGeometry(35, 27, 139, 14);
    GrowControlsToText(*this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}
