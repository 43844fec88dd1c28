#pragma once
// What the image editor keeps between its windows and between openings: the one-step undo and
// redo (changed through EditedPicture alone), the adjust dialog's flip and rotation state and the
// resize dialog's box state. The program-wide record holds one of these; the editor's windows
// get it by reference, so the editor does not depend on the recorder.
#include "platform/bytes.h"

// The pages of the adjust dialog, in page order.
enum AdjustMode : int {
    SaturationMode = 0,
    BrightnessMode = 1,
    ContrastMode = 2,
    FlipMode = 3,
    RotateMode = 4,
    RedMode = 5,
    GreenMode = 6,
    BlueMode = 7,
};

struct EditorState {
    // One-step undo and redo. undoPicture may also hold the bytes of an opened picture file.
    ByteBlock undoPicture;
    int lastOpResized = 0;
    int undoWidth = 0;
    int undoHeight = 0;
    int redoWidth = 0;
    int redoHeight = 0;
    ByteBlock redoPicture;
    // Which of the two the canvas shows in place of a copy kept here (that block is then empty):
    // 0 neither, 1 the undo picture, 2 the redo picture.
    int keptOnCanvas = 0;

    // One opening of the adjust dialog.
    int rotationAngle = 0;
    int verticalFlipPending = 0;
    int horizontalFlipPending = 0;

    // Resize dialog.
    int widthBoxActive = 0;
    float aspectRatio = 0.0f;
    int heightBoxActive = 0;
};
