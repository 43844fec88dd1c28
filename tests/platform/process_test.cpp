// Starting a file as a program of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/test_util.h"

namespace {

// Writes an executable script at `path` that notes its folder and its argument count in
// "ran.txt" beside itself.
void WriteProbeScript(const QString& path) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n{ pwd; echo \"$#\"; } > ran.tmp && mv ran.tmp ran.txt\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
}

QString WaitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 10000) QThread::msleep(20);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Names a shell would split or act on are started as they are: the file is the program.
TEST(RunFile, StartsTheFileItselfInItsOwnFolder) {
    for (const char* name : {"plain.exe", "录象 1; touch hacked 'x'.exe", "$(touch hacked).exe"}) {
        SCOPED_TRACE(name);
        ScratchDir scratch;
        const QString sub = scratch.file("a folder");
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString file = sub + "/" + QString::fromUtf8(name);
        WriteProbeScript(file);
        ASSERT_TRUE(RunFile(file));
        const QString report = WaitForFile(sub + "/ran.txt");
        EXPECT_EQ(report, QFileInfo(sub).canonicalFilePath() + "\n0\n");
        EXPECT_FALSE(QFile::exists(sub + "/hacked"));
        EXPECT_FALSE(QFile::exists(scratch.file("hacked")));
    }
}

TEST(RunFile, ReportsWhatCannotStart) {
    ScratchDir scratch;
    QFile plain(scratch.file("not-executable.exe"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("data");
    plain.close();
    QFile data(scratch.file("data.exe"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("neither a program nor a script");
    data.close();
    ASSERT_TRUE(data.setPermissions(data.permissions() | QFileDevice::ExeOwner));
    const struct {
        QString file;
        QString reason;
    } cases[] = {{scratch.file("not-executable.exe"), QStringLiteral("文件没有运行权限")},
                 {scratch.file("missing.exe"), QStringLiteral("文件不存在")},
                 {scratch.file("data.exe"), QStringLiteral("文件不是可以运行的程序")},
                 {scratch.path(), QStringLiteral("文件没有运行权限")},
                 {QString(), QStringLiteral("文件不存在")}};
    for (const auto& c : cases) {
        QString reason;
        EXPECT_FALSE(RunFile(c.file, &reason)) << c.file.toStdString();
        EXPECT_TRUE(reason.startsWith(c.reason)) << c.file.toStdString() << ": " << reason.toStdString();
        EXPECT_FALSE(RunFile(c.file)) << "without asking why";
    }
}

// The started program gets a clean start: no signal blocked or ignored because the starter has
// them so, and a session of its own.
TEST(RunFile, TheProgramStartsWithCleanSignalsInItsOwnSession) {
    ScratchDir scratch;
    const QString script = scratch.file("signals.exe");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n{ grep -E '^(SigBlk|SigIgn)' /proc/$$/status; awk '{print $6}' /proc/$$/stat; } > out.tmp && mv out.tmp out.txt\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t old;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old), 0);
    const auto oldHup = std::signal(SIGHUP, SIG_IGN);
    const bool started = RunFile(script);
    std::signal(SIGHUP, oldHup);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    const QStringList lines = WaitForFile(scratch.file("out.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    // Masks of signals 1 to 31 (the C library keeps a few real-time ones of its own).
    const auto standardSignals = [](const QString& line) { return line.section(':', 1).trimmed().toULongLong(nullptr, 16) & 0x7fffffffu; };
    ASSERT_TRUE(lines[0].startsWith("SigBlk") && lines[1].startsWith("SigIgn")) << lines.join('|').toStdString();
    EXPECT_EQ(standardSignals(lines[0]), 0u) << lines[0].toStdString();
    EXPECT_EQ(standardSignals(lines[1]), 0u) << lines[1].toStdString();
    EXPECT_NE(lines[2].trimmed().toLongLong(), static_cast<long long>(::getsid(0)));
}

}  // namespace
