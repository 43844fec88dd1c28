#include "app/hotkey_dispatch.h"

HotkeyAction HotkeyActionFor(const GlobalState& g, quintptr id) {
    const auto is = [id](int registered) { return id == static_cast<quintptr>(registered); };
    if (is(g.fullScreenHotkeyId)) return HotkeyAction::FullScreenShot;
    if (is(g.windowHotkeyId)) return HotkeyAction::WindowShot;
    if (is(g.regionHotkeyId)) return HotkeyAction::RegionShot;
    if (is(g.stopHotkeyId)) return HotkeyAction::StopRecording;
    return HotkeyAction::None;
}
