/*
 * Centres the editor canvas in its frame, turns the canvas's place into scroll bar numbers and
 * fits the adjust dialog's previews to the picture's aspect. Every offset goes through the same
 * halving on doubles, truncated toward zero.
 */
#include "editor/editor_layout.h"

#include <algorithm>

namespace {

// Truncation goes toward zero, so an inner side larger than the outer one rounds up: outer 100,
// inner 301 gives 50 - 150.5 = -100.5, which becomes -100.
int CentredOffset(int outer, int inner) { return int(double(outer) / 2.0 - double(inner) / 2.0); }

}  // namespace

QPoint CentredCanvasPlace(QSize frame, QSize canvas) {
    return {CentredOffset(frame.width(), canvas.width()), CentredOffset(frame.height(), canvas.height())};
}

EditorScrollNumbers ScrollNumbersFor(QSize frame, QRect canvas) {
    EditorScrollNumbers numbers;
    numbers.horizontalMaximum = canvas.width() - frame.width() + 3;
    numbers.verticalMaximum = canvas.height() - frame.height() + 3;
    numbers.horizontalPosition = -canvas.left();
    numbers.verticalPosition = -canvas.top();
    return numbers;
}

QRect FittedPreview(int pictureWidth, int pictureHeight, QSize canvas, QSize frame) {
    int width = canvas.width();
    int height = canvas.height();
    // A side of 0 or less keeps the whole canvas; square pictures take the else branch and keep
    // both sides.
    if (pictureWidth > 0 && pictureHeight > 0) {
        if (pictureWidth > pictureHeight) {
            // A 400 x 200 picture in the 160 x 160 canvas gets height 0.5 x 160 = 80, placed at
            // (2, 42) in the 164 x 164 frame.
            height = int(double(pictureHeight) / double(pictureWidth) * double(width));
        } else {
            width = int(double(pictureWidth) / double(pictureHeight) * double(height));
        }
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {CentredOffset(frame.width(), width), CentredOffset(frame.height(), height), width, height};
}
