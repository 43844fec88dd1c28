#pragma once
// Which command a hotkey id stands for, by the ids kept in the program-wide record, compared in
// the order F10, F11, F12, F5 (the first match wins).
#include <QString>
#include <QtGlobal>
#include <functional>

#include "app/global_state.h"

enum class HotkeyAction { None, FullScreenShot, WindowShot, RegionShot, StopRecording };

HotkeyAction HotkeyActionFor(const GlobalState& globals, quintptr id);

// What to tell the user when some of the four keys could not be had because another program
// holds them (`heldElsewhere` tells by id), naming those keys in the order above; empty when
// every key is ours.
QString HeldHotkeysNotice(const GlobalState& globals, const std::function<bool(int id)>& heldElsewhere);
