#pragma once
// Top-level windows of the desktop session, as the window manager lists them (EWMH).
// User-interface thread only. Without an X11 display (offscreen, Wayland) nothing is found.
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

// The window-system id of a managed top-level window whose WM_CLASS class is `className` and
// whose title is `title`, both compared exactly; 0 when there is none.
quintptr FindTopWindow(const QString& className, const QString& title);

// The rectangle on the screen of the active window, the frame that the window manager draws
// around it included; nothing when no window is active.
std::optional<QRect> ForegroundWindowRect();

// Gives the top-level `window` its own window class (WM_CLASS), so that it can be told apart
// from the program's other windows. Creates its native window; call it before the window is
// first shown. False when there is no X11 display.
bool SetWindowClass(QWidget& window, const QString& className);

// Sends the window requests made so far (hide, minimise, ...) to the display at once, for a
// caller that is about to block the user-interface thread while they take effect.
void FlushWindowRequests();

// Carries out the window requests made so far and waits until the display has: what was hidden
// (a menu that has just closed, say) is off the screen, and this program's windows show what it
// uncovered, repainted at once rather than when the display asks for it.
void SettleWindows();
