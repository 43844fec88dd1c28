/*
 * Pure layout and time arithmetic for the player: panel and canvas places from sizes, millisecond
 * counts as whole seconds, and "mm:ss" text. No widget or global state is read.
 */
#include "player/player_layout.h"

#include <cmath>

QPoint DockedPanelPosition(QSize client, QSize panel) {
    return {client.width() - panel.width() - 20, client.height() - panel.height() - 40};
}

QPoint CentredCanvasPosition(QSize window, QSize canvas) {
    // Window 1920 wide and canvas 1921: 960 - 960.5 = -0.5, which truncates to 0, not -1.
    const double left = window.width() / 2.0 - canvas.width() / 2.0;
    const double top = window.height() / 2.0 - canvas.height() / 2.0;
    return {int(std::trunc(left)), int(std::trunc(top))};
}

int FloorSeconds(std::int32_t milliseconds) { return int(std::floor(milliseconds / 1000.0)); }

// Integer division truncates: -1500 ms gives -1 here, while FloorSeconds gives -2.
int TruncatedSeconds(std::int32_t milliseconds) { return milliseconds / 1000; }

QString MinutesSecondsText(int seconds) {
    if (seconds < 0) seconds = 0;
    const auto twoDigits = [](int value) {
        const QString text = QString::number(value);
        return value < 10 ? QStringLiteral("0") + text : text;
    };
    return twoDigits(seconds / 60) + QStringLiteral(":") + twoDigits(seconds % 60);
}

std::int32_t ElapsedMs(std::int32_t startMs, std::int32_t nowMs) {
    // Unsigned subtraction wraps modulo 2^32: start 2147483000 and a wrapped now of -2147483000
    // give 1296.
    return std::int32_t(std::uint32_t(nowMs) - std::uint32_t(startMs));
}
