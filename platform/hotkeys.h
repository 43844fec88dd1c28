#pragma once
// System-wide hotkeys. On X11 a key is grabbed on the root window (also with CapsLock and
// NumLock on, so those do not get in the way; Shift, Ctrl and Alt make it another key), and a
// press is delivered as the hotkey message to the routine hooked on the window, on the
// user-interface thread.
#include <QtGlobal>
#include <functional>

inline constexpr int kHotkeyMessage = 786;  // the hotkey message number

// Windows virtual-key numbers of the keys the recorder uses.
inline constexpr int kVkF5 = 116;
inline constexpr int kVkF10 = 121;
inline constexpr int kVkF11 = 122;
inline constexpr int kVkF12 = 123;

// Modifier flags as RegisterHotkey takes them.
inline constexpr int kModAlt = 1;
inline constexpr int kModControl = 2;
inline constexpr int kModShift = 4;
inline constexpr int kModWin = 8;

// (window handle, message, first value = hotkey id, second value) -> result
using WindowMessageRoutine = std::function<int(quintptr, int, quintptr, quintptr)>;

// Returns a new id, distinct from every other id handed out in this run. When the key cannot be
// grabbed (another client holds it, or there is no X display) the id is still returned and the
// key simply does nothing; HotkeyIsActive tells which.
int RegisterHotkey(quintptr windowHandle, int modifiers, int virtualKey);
bool UnregisterHotkey(quintptr windowHandle, int id);
bool HotkeyIsActive(int id);
// Whether the key of `id` could not be grabbed because another program holds it.
bool HotkeyHeldElsewhere(int id);
// From now on each hotkey press registered on `windowHandle` calls `routine` with
// (windowHandle, kHotkeyMessage, id, 0). Hooking another routine replaces the previous one.
void HookWindowMessage(quintptr windowHandle, int message, WindowMessageRoutine routine);

// The X keysym of a virtual-key number (F1-F24, digits, letters), 0 when there is none.
unsigned long VirtualKeyToKeysym(int virtualKey);
