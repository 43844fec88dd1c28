#include <gtest/gtest.h>

#include <QProcess>

// The probe prints "started" and its exit routine prints "routine" (see exit_routine_probe.cpp).
TEST(ExitRoutine, RunsExactlyOnceWhicheverWayTheProgramEnds) {
    struct Case {
        const char* how;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {"end", 3, "started\nroutine\n"},
        {"return", 7, "started\nroutine\n"},
        {"exit", 5, "started\nroutine\n"},
        {"nested", 4, "routine\n"},  // the inner EndProgram ends it without a second run
        {"twice", 0, "started\nsecond\nroutine\n"},  // latest first, each once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess probe;
        probe.start(QStringLiteral(EXIT_ROUTINE_PROBE), {QString::fromLatin1(c.how)});
        ASSERT_TRUE(probe.waitForFinished(20000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), c.exitCode);
        EXPECT_EQ(probe.readAllStandardOutput().toStdString(), c.output);
    }
}
