#pragma once
// The player's layout and time arithmetic, kept pure so tests can pin the numbers.
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>

// Where the control panel docks: 20 pixels from the right and 40 from the bottom of the client area.
QPoint DockedPanelPosition(QSize client, QSize panel);

// The canvas centred on the window, each coordinate computed on reals and truncated toward zero.
// A canvas larger than the window gets a negative place and is cut evenly on both sides.
QPoint CentredCanvasPosition(QSize window, QSize canvas);

// Whole seconds of a millisecond count: rounded down for the total (FloorToInt) ...
int FloorSeconds(std::int32_t milliseconds);
// ... and truncated toward zero for a frame's time.
int TruncatedSeconds(std::int32_t milliseconds);

// "mm:ss" for a whole number of seconds; each part has at least two digits, the minutes as many
// as they need (6,000 s give "100:00"). Negative counts show as "00:00".
QString MinutesSecondsText(int seconds);

// Milliseconds from `startMs` to `nowMs` on the 32-bit uptime clock; right across its wrap.
std::int32_t ElapsedMs(std::int32_t startMs, std::int32_t nowMs);
