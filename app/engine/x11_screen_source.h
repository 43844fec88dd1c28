#pragma once
#include "app/engine/screen_source.h"

// The X screen and pointer, through this thread's own X connection.
class X11ScreenSource : public ScreenSource {
public:
    int mouseX() override;
    int mouseY() override;
    bool snapshotInto(PictureBytes& out) override;
    bool lost() override;
};
