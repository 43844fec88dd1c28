/*
 * Checks that CurrentTime gives a local timestamp with milliseconds that can be used as a file
 * name, and that UptimeMs follows the monotonic clock in milliseconds cut down to 32 bits.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <ctime>

#include "platform/clock.h"

TEST(Clock, CurrentTimeIsAFileNameWithMilliseconds) {
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString first = CurrentTime();
    SleepMs(3);
    const QString second = CurrentTime();
    const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.\d{3}$)"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    for (const QChar forbidden : QStringLiteral("<>:\"/\\|?*")) EXPECT_FALSE(first.contains(forbidden));
    EXPECT_NE(first, second) << "two saves a few milliseconds apart need different names";
    EXPECT_GE(first.left(19), before);  // local time, not UTC, and taken now
    EXPECT_LE(first.left(19), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

TEST(Clock, UptimeIsTheMonotonicClockInWrappingMilliseconds) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncating to 32 bits before the signed cast makes the expected value wrap as a 32-bit
    // millisecond counter does, about every 49.7 days.
    const auto expected = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(now.tv_sec * 1000ull + now.tv_nsec / 1'000'000));
    const std::int32_t start = UptimeMs();
    // Unsigned subtraction stays correct across a wrap; a start earlier than expected would wrap
    // to a huge value, so this requires start to be 0 to 1000 ms at or after expected.
    EXPECT_LE(static_cast<std::uint32_t>(start) - static_cast<std::uint32_t>(expected), 1000u);
    SleepMs(25);
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(UptimeMs()) -
                                                   static_cast<std::uint32_t>(start));
    EXPECT_GE(elapsed, 25);
}
