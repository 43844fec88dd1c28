#pragma once
// The 32 x 32 faces of the adjust dialog's flip and rotate buttons.
#include <QImage>

enum class AdjustButtonIcon { FlipHorizontal, FlipVertical, RotateCounterClockwise, RotateClockwise };

QImage AdjustButtonPicture(AdjustButtonIcon icon);
