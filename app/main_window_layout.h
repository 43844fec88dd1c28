#pragma once
// The main window's layout numbers: where the picture view's controls go when the client area
// changes, and how its scroll bars map to the canvas. Pure functions, pinned by tests.
#include <QRect>
#include <QSize>

inline constexpr int kShotBarThickness = 16;  // room kept for the scroll bars
inline constexpr int kShotScrollSlack = 3;     // a bar's maximum exceeds the hidden part by this

// The frame keeps its place and fills the client area, leaving room for the two bars.
QRect ShotFrameRect(const QRect& frame, QSize client);
// The rule under the toolbar runs 50 pixels past the window's outer width.
QRect ToolbarRuleRect(const QRect& rule, int outerWidth);
// The horizontal bar lies along the bottom of the client area, as wide as the frame.
QRect ShotHorizontalBarRect(const QRect& bar, QSize client, int frameWidth);
// The vertical bar lies along the right edge, level with the frame and as high.
QRect ShotVerticalBarRect(const QRect& bar, QSize client, const QRect& frame);

// A bar's maximum position: the canvas's hidden part plus 3 (negative for a small canvas).
int ShotScrollMaximum(int canvasExtent, int frameExtent);
// The canvas follows its bar only when it is strictly larger than the frame.
bool ShotCanvasScrolls(int canvasExtent, int frameExtent);
