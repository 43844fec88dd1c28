#pragma once
// Where the recorder takes the pointer position and the screen from. A recording takes the live
// screen (LiveScreenSource); tests replay scripted pictures.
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

// The live screen and pointer, from the platform's screen service on the calling thread.
class LiveScreenSource : public ScreenSource {
public:
    int mouseX() override;
    int mouseY() override;
    bool snapshotInto(PictureBytes& out) override;
    bool lost() override;
};
