/*
 * Derives the picture view's rectangles from the client size, each keeping whichever place or
 * thickness of the old rectangle it is given, plus a scroll bar's maximum and whether the canvas
 * follows it.
 */
#include "app/main_window_layout.h"

QRect ShotFrameRect(const QRect& frame, QSize client) {
    return {frame.left(), frame.top(), client.width() - kShotBarThickness,
            client.height() - frame.top() - kShotBarThickness};
}

QRect ToolbarRuleRect(const QRect& rule, int outerWidth) {
    return {rule.left(), rule.top(), outerWidth + 50, rule.height()};
}

QRect ShotHorizontalBarRect(const QRect& bar, QSize client, int frameWidth) {
    return {0, client.height() - kShotBarThickness, frameWidth, bar.height()};
}

QRect ShotVerticalBarRect(const QRect& bar, QSize client, const QRect& frame) {
    return {client.width() - kShotBarThickness, frame.top(), bar.width(), frame.height()};
}

int ShotScrollMaximum(int canvasExtent, int frameExtent) {
    // A 600-pixel canvas in a 536-pixel frame gives 600 - 536 + 3 = 67.
    return canvasExtent - frameExtent + kShotScrollSlack;
}

bool ShotCanvasScrolls(int canvasExtent, int frameExtent) { return canvasExtent > frameExtent; }
