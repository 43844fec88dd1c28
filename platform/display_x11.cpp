// The end of the display as the toolkit meets it. When its connection breaks, Qt's X11 backend
// reports a warning and ends the program with exit(1) on the user-interface thread, while a
// recorder thread may still be finishing a file. The warning passes through the message handler
// first: that is the one moment left to finish such work.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cstdio>

#include "platform/screen.h"

namespace {

QtMessageHandler previousMessageHandler = nullptr;
std::function<void()> displayLostRoutine;
std::atomic<bool> displayLostHandled{false};

bool ToolkitConnectionBroken() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = app ? app->connection() : nullptr;
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousMessageHandler) {
        previousMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (displayLostRoutine && qGuiApp && QThread::currentThread() == qGuiApp->thread() && ToolkitConnectionBroken() &&
        !displayLostHandled.exchange(true)) {
        displayLostRoutine();
    }
}

}  // namespace

void OnDisplayLost(std::function<void()> routine) {
    displayLostRoutine = std::move(routine);
    if (!previousMessageHandler) previousMessageHandler = qInstallMessageHandler(OnQtMessage);
}
