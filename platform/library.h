#pragma once
// Loading a shared library that the program carries and keeps beside itself.
#include <QString>

#include "platform/bytes.h"

using LibraryFunction = void (*)();

// The address of `symbol` in the library file at `path`, loaded only when the file holds exactly
// `expected`: a cut, damaged or foreign file can crash the loader or run code of its own, so it
// is never loaded. The check and the load read one open file, so a file swapped meanwhile is not
// loaded either. A loaded library stays for the program's life. Null when not loaded or when the
// symbol is missing.
LibraryFunction LoadCarriedLibrarySymbol(const QString& path, ByteView expected, const char* symbol);
