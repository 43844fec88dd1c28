#include "app/processing_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

ProcessingWindow::ProcessingWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ProcessingWindow"));
    setWindowTitle(QString());
    setFixedSize(209, 68);
    label_ = new QLabel(QStringLiteral("录象文件处理中请稍侯..."), this);
    label_->setObjectName(QStringLiteral("ProcessingLabel"));
    label_->setGeometry(35, 27, 139, 14);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}
