#pragma once
// Where the recorder takes the pointer position and the screen from. The recording uses the
// X screen (X11ScreenSource); tests replay scripted pictures.
#include "platform/picture.h"

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual int mouseX() = 0;
    virtual int mouseY() = 0;
    // The whole screen as PictureBytes into `out` (its storage reused). False when it failed.
    virtual bool snapshotInto(PictureBytes& out) = 0;
    // True once the screen is gone for good (the display ended): the recording stops there.
    virtual bool lost() { return false; }
};
