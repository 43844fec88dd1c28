#pragma once
// Reading a small file over HTTP and opening an address in the desktop's browser.
#include <QString>

#include "platform/bytes.h"

// The body of a successful (2xx) plain HTTP read of at most 64 KiB, within a total time-out;
// an empty block on any failure. Redirections are not followed.
ByteBlock HttpReadFile(const QString& url, int timeoutMs = 5000);
bool OpenUrl(const QString& url);
