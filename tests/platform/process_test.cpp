// Starting a file as a program of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
    EXPECT_FALSE(RunFile(scratch.file("not-executable.exe")));
    EXPECT_FALSE(RunFile(scratch.file("missing.exe")));
    EXPECT_FALSE(RunFile(QString()));
}

}  // namespace
