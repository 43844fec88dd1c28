#include "app/engine/screen_source.h"

#include "platform/screen.h"

int LiveScreenSource::mouseX() { return MouseX(); }
int LiveScreenSource::mouseY() { return MouseY(); }
bool LiveScreenSource::snapshotInto(PictureBytes& out) { return ScreenSnapshotInto(out); }
bool LiveScreenSource::lost() { return ScreenLost(); }
