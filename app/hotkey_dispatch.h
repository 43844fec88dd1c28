#pragma once
// Which command a hotkey id stands for, by the ids kept in the program-wide record, compared in
// the order F10, F11, F12, F5 (the first match wins).
#include <QtGlobal>

#include "app/global_state.h"

enum class HotkeyAction { None, FullScreenShot, WindowShot, RegionShot, StopRecording };

HotkeyAction HotkeyActionFor(const GlobalState& globals, quintptr id);
