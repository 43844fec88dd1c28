#pragma once
// Layout numbers of the image editor and its adjust dialog, computed on reals and truncated
// toward zero as the windows place their controls.
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the editor canvas lies in its frame so that its middle is the frame's middle; a canvas
// larger than the frame gets a negative left or top.
QPoint CentredCanvasPlace(QSize frame, QSize canvas);

// Scroll bar ranges and positions for a canvas at its place in the frame. The values are the
// plain differences, negative ones included (a canvas that fits has negative maxima).
struct EditorScrollNumbers {
    int horizontalMaximum = 0;
    int verticalMaximum = 0;
    int horizontalPosition = 0;
    int verticalPosition = 0;
};
EditorScrollNumbers ScrollNumbersFor(QSize frame, QRect canvas);

// The adjust dialog's preview canvases: the picture's aspect kept inside `canvas` (wide pictures
// keep the width, others the height), centred in `frame`. A side never drops below 1 pixel.
inline constexpr QSize kPreviewCanvasSize{160, 160};
inline constexpr QSize kPreviewFrameSize{164, 164};
QRect FittedPreview(int pictureWidth, int pictureHeight, QSize canvas = kPreviewCanvasSize,
                    QSize frame = kPreviewFrameSize);
