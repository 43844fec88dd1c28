#pragma once
// Starting other programs.
#include <QString>

// Starts `file` itself as a program of its own: no arguments, no shell and no command line to
// parse, in the file's folder. Nothing waits for it. True when the process was started.
bool RunFile(const QString& file);
