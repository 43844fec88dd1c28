/*
 * Answers each query by forwarding it directly to the matching platform screen function.
 */
#include "app/engine/x11_screen_source.h"

#include "platform/screen.h"

int X11ScreenSource::mouseX() { return MouseX(); }
int X11ScreenSource::mouseY() { return MouseY(); }
bool X11ScreenSource::snapshotInto(PictureBytes& out) { return ScreenSnapshotInto(out); }
bool X11ScreenSource::lost() { return ScreenLost(); }
