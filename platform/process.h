#pragma once
// Starting other programs.
#include <QString>

// Starts `file` itself as a program of its own: no arguments, no shell and no command line to
// parse, in the file's folder, in a session of its own. Nothing waits for it. True when the
// program was started; otherwise `reason` (when given) says why not, in words for the user.
bool RunFile(const QString& file, QString* reason = nullptr);
