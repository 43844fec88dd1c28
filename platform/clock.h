#pragma once
#include <QString>
#include <cstdint>

std::int32_t UptimeMs();  // milliseconds since the system started (CLOCK_MONOTONIC), wraps as int32
// Local date and time with milliseconds, safe in file names on every system,
// e.g. "2026-12-14 18-42-37.123".
QString CurrentTime();
void SleepMs(int milliseconds);
