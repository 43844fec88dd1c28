#include "platform/clock.h"

#include <QDateTime>
#include <chrono>
#include <ctime>
#include <thread>

std::int32_t UptimeMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    // Keep the low 32 bits: the count wraps like a 32-bit tick counter, and differences
    // taken in int32 stay right across the wrap.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

QString CurrentTime() {
    // No ":" so the text can be part of a file name anywhere; milliseconds so that two
    // automatic saves within one second get different names.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss.zzz"));
}

void SleepMs(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
