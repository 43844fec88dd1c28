#pragma once
// Message boxes, the wait cursor and pending events.
#include <QString>

class QWidget;

inline constexpr int kMessagePlain = 0;
inline constexpr int kMessageError = 16;
inline constexpr int kMessageOkCancelQuestion = 33;
inline constexpr int kMessageWarning = 48;
inline constexpr int kMessageInformation = 64;

// Modal; returns 0 when OK was pressed (1 for Cancel). An empty title uses the program's name.
int ShowMessage(const QString& text, int flags, const QString& title = {}, QWidget* parent = nullptr);

void SetWaitCursor();
void RestoreCursor();
void ProcessEvents();
// Handles pending window events, waiting for one to come when there is none, but no longer than
// `maxMs` milliseconds (a timer of that length wakes it). An event posted from another thread
// wakes it too.
void WaitForEvents(int maxMs);
