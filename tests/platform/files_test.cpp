#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocation_probe.h"
#include "platform/files.h"
#include "support/test_util.h"

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(Native(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

bool IsPrivate(const QString& folder) {
    struct stat st {};
    return ::lstat(Native(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The open-file flags of this process's descriptor for `path`, or -1.
long long OpenFlagsOf(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd) != target) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("flags:")) return line.mid(6).trimmed().toLongLong(nullptr, 8);
        }
    }
    return -1;
}

}  // namespace

TEST(Files, ProgramFolderAndOwnNames) {
    const QString app = QCoreApplication::applicationFilePath();
    EXPECT_EQ(OwnExecutablePath(), app);
    EXPECT_EQ(ProgramFolder(), QFileInfo(app).absolutePath());
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
    EXPECT_EQ(OwnFileName(), QStringLiteral("platform_base_tests"));
}

TEST(Files, TempFolderIsPrivate) {
    const QString folder = TempFolder();
    ASSERT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(IsPrivate(folder.chopped(1)));
    EXPECT_EQ(TempFolder(), folder) << "the same place on every call";
}

TEST(Files, TempFolderPassesOverALinkedOrSharedCandidate) {
    ScratchDir scratch;
    const QString elsewhere = scratch.file("elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ::chmod(Native(elsewhere).constData(), 0700);

    ASSERT_TRUE(QDir().mkdir(scratch.file("linked")));
    ASSERT_TRUE(QFile::link(elsewhere, scratch.file("linked/vexcap")));
    ASSERT_TRUE(QDir().mkdir(scratch.file("shared")));
    ASSERT_TRUE(QDir().mkdir(scratch.file("shared/vexcap")));
    ::chmod(Native(scratch.file("shared/vexcap")).constData(), 0777);
    ASSERT_TRUE(QDir().mkdir(scratch.file("cache")));

    for (const char* runtime : {"linked", "shared"}) {
        SCOPED_TRACE(runtime);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", Native(scratch.file(runtime)));
        ScopedEnv cacheDir("XDG_CACHE_HOME", Native(scratch.file("cache")));
        const QString folder = TempFolder();
        EXPECT_EQ(folder, scratch.file("cache/vexcap/"));
        EXPECT_TRUE(IsPrivate(scratch.file("cache/vexcap")));
    }
    EXPECT_TRUE(S_ISLNK(ModeOf(scratch.file("linked/vexcap"))));
    EXPECT_EQ(ModeOf(scratch.file("shared/vexcap")) & 0777, 0777u) << "a refused folder is left alone";
}

TEST(Files, MakePrivateFolderAcceptsOnlyAFolderOfOurOwn) {
    ScratchDir scratch;
    const QString fresh = scratch.file("fresh");
    EXPECT_TRUE(MakePrivateFolder(fresh));
    EXPECT_TRUE(IsPrivate(fresh));
    EXPECT_TRUE(MakePrivateFolder(fresh + "/")) << "an existing private folder is taken again";

    const QString readable = scratch.file("readable");
    ASSERT_TRUE(QDir().mkdir(readable));
    ::chmod(Native(readable).constData(), 0755);
    EXPECT_TRUE(MakePrivateFolder(readable));
    EXPECT_TRUE(IsPrivate(readable)) << "narrowed to 0700";

    const QString groupWritable = scratch.file("group");
    ASSERT_TRUE(QDir().mkdir(groupWritable));
    ::chmod(Native(groupWritable).constData(), 0770);
    EXPECT_FALSE(MakePrivateFolder(groupWritable));

    const QString target = scratch.file("target");
    ASSERT_TRUE(QDir().mkdir(target));
    ::chmod(Native(target).constData(), 0700);
    ASSERT_TRUE(QFile::link(target, scratch.file("link")));
    EXPECT_FALSE(MakePrivateFolder(scratch.file("link")));
    ASSERT_TRUE(QFile::link(scratch.file("nowhere"), scratch.file("dangling")));
    EXPECT_FALSE(MakePrivateFolder(scratch.file("dangling")));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("nowhere"))) << "a dangling link is not followed";

    ASSERT_TRUE(WriteWholeFile(scratch.file("plain"), {}));
    EXPECT_FALSE(MakePrivateFolder(scratch.file("plain")));

    // Inside a folder that everybody may write to and that is not sticky, anyone could swap
    // the folder for another.
    const QString open = scratch.file("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(Native(open).constData(), 0777);
    EXPECT_FALSE(MakePrivateFolder(open + "/inner"));
    ::chmod(Native(open).constData(), 01777);
    EXPECT_TRUE(MakePrivateFolder(open + "/inner"));
}

TEST(Files, MakePrivateFolderRefusesAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    ScratchDir scratch;
    const QString foreign = scratch.file("foreign");
    ASSERT_TRUE(QDir().mkdir(foreign));
    ::chmod(Native(foreign).constData(), 0700);
    ASSERT_EQ(::chown(Native(foreign).constData(), 65534, 65534), 0);
    EXPECT_FALSE(MakePrivateFolder(foreign));
}

TEST(Files, WholeFiles) {
    ScratchDir scratch;
    const QString path = scratch.file("截屏文件.bin");
    const ByteBlock bytes = PseudoRandomBytes(300'000, 4);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_TRUE(FileExists(path));
    {
        AllocationProbe probe;  // a recording is read whole: one block of its size, no more
        EXPECT_TRUE(ReadWholeFile(path) == bytes);
        EXPECT_EQ(probe.largest(), bytes.size());
    }

    const ByteBlock shorter = {1, 2, 3};
    ASSERT_TRUE(WriteWholeFile(path, shorter));
    EXPECT_TRUE(ReadWholeFile(path) == shorter) << "replaced, not overwritten in part";
    ASSERT_TRUE(WriteWholeFile(path, {}));
    EXPECT_TRUE(ReadWholeFile(path).empty());
    EXPECT_TRUE(FileExists(path));

    EXPECT_TRUE(ReadWholeFile(scratch.file("missing")).empty());
    EXPECT_TRUE(ReadWholeFile(scratch.path()).empty()) << "a folder reads as nothing";
    EXPECT_FALSE(ReadWholeFile("/proc/self/status").empty()) << "files without a size are read too";
    EXPECT_FALSE(WriteWholeFile(scratch.file("no/such/folder/x"), shorter));
    EXPECT_FALSE(WriteWholeFile(QString(), shorter));

    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(RemoveFile(path));
}

TEST(Files, LastWriteErrorSaysWhyAWriteFailed) {
    ScratchDir scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.file("a file"), {}));
    const ByteBlock bytes = {1, 2, 3};
    struct Case {
        const char* what;
        QString path;
        FileError error;
    };
    const Case cases[] = {
        {"missing folder", scratch.file("no/such/folder/x.bmp"), FileError::NoFolder},
        {"a file where a folder should be", scratch.file("a file/x.bmp"), FileError::NoFolder},
        // Refused even to root.
        {"a folder nobody may write", "/sys/x.bmp", FileError::NotAllowed},
        {"a full disk", "/dev/full", FileError::DiskFull},
        {"a folder as the file", scratch.path(), FileError::Other},
        {"written", scratch.file("x.bmp"), FileError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case follows a failure or a success of another kind, so nothing is left over.
        WriteWholeFile(c.error == FileError::None ? "/dev/full" : scratch.file("other.bmp"), bytes);
        EXPECT_EQ(WriteWholeFile(c.path, bytes), c.error == FileError::None);
        EXPECT_EQ(LastWriteError(), c.error);
    }
}

TEST(Files, FoldersAndFindFile) {
    ScratchDir scratch;
    const QString folder = scratch.file("录象文件");
    EXPECT_EQ(FindFile(folder, 16), QString());
    EXPECT_TRUE(CreateFolder(folder));
    EXPECT_TRUE(CreateFolder(folder)) << "already there";
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(CreateFolder(scratch.file("a/b")));

    ASSERT_TRUE(WriteWholeFile(scratch.file("配置.ini"), {}));
    struct Case {
        QString path;
        int attributes;
        QString found;
    };
    const Case cases[] = {
        {folder, 16, QStringLiteral("录象文件")},
        {folder + "/", 16, QStringLiteral("录象文件")},
        {scratch.file("配置.ini"), 16, QString()},  // a file is no folder
        {scratch.file("配置.ini"), 0, QStringLiteral("配置.ini")},
        {folder, 0, QString()},
        {scratch.file("截屏文件"), 16, QString()},
        {scratch.file("*"), 16, QString()},  // no wildcards
        {QString(), 16, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFile(c.path, c.attributes), c.found) << c.path.toStdString() << " " << c.attributes;
    }
    EndFindFile();

    EXPECT_TRUE(ChangeFileAttributes(scratch.file("配置.ini"), 2));
    EXPECT_TRUE(FileExists(scratch.file("配置.ini"))) << "marking hidden keeps the file where it is";
    EXPECT_FALSE(ChangeFileAttributes(scratch.file("missing"), 2));
}

TEST(Files, OutputFileWritesInSequenceAndRemembersFailures) {
    ScratchDir scratch;
    const QString path = scratch.file("recording.exe");
    ASSERT_TRUE(WriteWholeFile(path, PseudoRandomBytes(5000, 1)));
    {
        OutputFile out(path);
        ASSERT_TRUE(out.isOpen());
        const long long flags = OpenFlagsOf(path);
        ASSERT_NE(flags, -1);
        EXPECT_NE(flags & O_CLOEXEC, 0) << "programs started meanwhile must not inherit the file";
        EXPECT_TRUE(out.write(ByteView(reinterpret_cast<const std::uint8_t*>("head"), 4)));
        EXPECT_TRUE(out.write({}));
        EXPECT_TRUE(out.write(ByteView(reinterpret_cast<const std::uint8_t*>("tail"), 4)));
        EXPECT_TRUE(out.close());
        EXPECT_FALSE(out.failed());
        EXPECT_TRUE(out.close()) << "a second close changes nothing";
    }
    const ByteBlock expected = {'h', 'e', 'a', 'd', 't', 'a', 'i', 'l'};
    EXPECT_TRUE(ReadWholeFile(path) == expected) << "truncated, then written in order";

    OutputFile missing(scratch.file("no/such/folder/x.exe"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.write(expected));
    EXPECT_FALSE(missing.close());
    EXPECT_TRUE(missing.failed());

    // A full disk: the writes are buffered and may look fine, the close must not.
    OutputFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.isOpen());
    const ByteBlock block(100'000, 7);
    full.write(block);
    EXPECT_FALSE(full.close());
    EXPECT_TRUE(full.failed());
}
