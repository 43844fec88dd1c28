/*
 * Tests the helpers from platform/files.h against the real Linux filesystem, each test working
 * inside a ScratchDir and checking results with lstat or stat, /proc and Qt file calls. The
 * helpers in the anonymous namespace do five jobs: they turn Qt paths into native bytes, read a
 * mode without following links, check that a folder is owned by the effective user with mode 0700,
 * swap an environment variable for one scope, and read a descriptor's open flags from
 * /proc/self/fdinfo. Several tests use FileSizeLimit to make writes fail as on a full disk. They
 * also read LastWriteError right after the WriteWholeFile it describes, so the order of calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <future>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocation_probe.h"
#include "platform/files.h"
#include "support/test_util.h"

namespace {

// Encodes with Qt's file-name encoding so that POSIX calls get the same bytes Qt uses; the
// non-ASCII names in later tests depend on this.
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. A failed lstat is
// recorded as a test failure, and the zeroed struct then yields mode 0.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(Native(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

// True only when lstat succeeds and the entry is itself a directory (under lstat a link to one
// fails S_ISDIR). It must also be owned by the effective user, with permission bits exactly 0700;
// for example, 0755 or 0770 gives false.
bool IsPrivate(const QString& folder) {
    struct stat st {};
    return ::lstat(Native(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can tell an unset variable from one set to an empty value.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // Puts the old value back if there was one; otherwise removes the variable entirely.
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the caller's string must outlive the object; the string
    // literals used in this file do.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The open-file flags of this process's descriptor for `path`, or -1.
long long OpenFlagsOf(const QString& path) {
    // The canonical path is compared with the link targets under /proc/self/fd, which name files
    // by their resolved path.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Each entry is a link named by a descriptor number; QDir::System is needed for these links to
    // be listed at all.
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        // The function returns at the first descriptor that points at the file, so if the file is
        // open twice, only that descriptor's flags are read.
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd) != target) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : info.readAll().split('\n')) {
            // The kernel prints the flags field in octal, hence base 8; the result can then be
            // masked with O_ constants as the tests do.
            if (line.startsWith("flags:")) return line.mid(6).trimmed().toLongLong(nullptr, 8);
        }
    }
    // Also returned when the fdinfo file has no flags line.
    return -1;
}

}  // namespace

// Own path and folder are compared with Qt's view of the running program. The folder has no
// trailing slash, and the file name is this test binary's.
TEST(Files, ProgramFolderAndOwnNames) {
    const QString app = QCoreApplication::applicationFilePath();
    EXPECT_EQ(OwnExecutablePath(), app);
    EXPECT_EQ(ProgramFolder(), QFileInfo(app).absolutePath());
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
    EXPECT_EQ(OwnFileName(), QStringLiteral("platform_base_tests"));
}

// TempFolder's result ends in '/', so the slash is chopped before the folder itself is checked.
TEST(Files, TempFolderIsPrivate) {
    const QString folder = TempFolder();
    ASSERT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(IsPrivate(folder.chopped(1)));
    EXPECT_EQ(TempFolder(), folder) << "the same place on every call";
}

// Two bad runtime candidates are built: "linked/vexcap" is a link to a private folder, and
// "shared/vexcap" is a real folder with mode 0777. With either one as XDG_RUNTIME_DIR, TempFolder
// must give the vexcap folder under XDG_CACHE_HOME and make it private.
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

    // The ScopedEnv objects live inside the loop body, so both variables are restored at the end
    // of each pass, before the next candidate is tried.
    for (const char* runtime : {"linked", "shared"}) {
        SCOPED_TRACE(runtime);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", Native(scratch.file(runtime)));
        ScopedEnv cacheDir("XDG_CACHE_HOME", Native(scratch.file("cache")));
        const QString folder = TempFolder();
        EXPECT_EQ(folder, scratch.file("cache/vexcap/"));
        EXPECT_TRUE(IsPrivate(scratch.file("cache/vexcap")));
    }
    // After both passes the link is still a link and the 0777 folder keeps its mode: neither
    // candidate was replaced or narrowed.
    EXPECT_TRUE(S_ISLNK(ModeOf(scratch.file("linked/vexcap"))));
    EXPECT_EQ(ModeOf(scratch.file("shared/vexcap")) & 0777, 0777u) << "a refused folder is left alone";
}

// A new folder is created private, and an existing 0755 folder of the user's own is narrowed to
// 0700. A group-writable folder, a link to a private folder, a dangling link, a plain file, and a
// folder under a world-writable non-sticky parent are refused.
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
    // The dangling link points at "nowhere", so creating a folder through it would make "nowhere"
    // appear; the check after the call rules that out.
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
    // The same inner path is refused under mode 0777 and accepted once the sticky bit is added,
    // making 01777.
    EXPECT_FALSE(MakePrivateFolder(open + "/inner"));
    ::chmod(Native(open).constData(), 01777);
    EXPECT_TRUE(MakePrivateFolder(open + "/inner"));
}

// Only root can chown to 65534, so other users skip. The folder is private by mode but owned by
// someone else, which must be refused.
TEST(Files, MakePrivateFolderRefusesAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    ScratchDir scratch;
    const QString foreign = scratch.file("foreign");
    ASSERT_TRUE(QDir().mkdir(foreign));
    ::chmod(Native(foreign).constData(), 0700);
    ASSERT_EQ(::chown(Native(foreign).constData(), 65534, 65534), 0);
    EXPECT_FALSE(MakePrivateFolder(foreign));
}

// One non-ASCII path goes through a 300000-byte write, reads, shrinking to 3 bytes, emptying,
// failure cases and removal.
TEST(Files, WholeFiles) {
    ScratchDir scratch;
    const QString path = scratch.file("截屏文件.bin");
    const ByteBlock bytes = PseudoRandomBytes(300'000, 4);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_TRUE(FileExists(path));
    {
        // The probe records allocations made while it lives; its largest allocation must equal the
        // file's 300000 bytes.
        AllocationProbe probe;  // a recording is read whole: one block of its size, no more
        EXPECT_TRUE(ReadWholeFile(path) == bytes);
        EXPECT_EQ(probe.largest(), bytes.size());
    }

    const ByteBlock shorter = {1, 2, 3};
    ASSERT_TRUE(WriteWholeFile(path, shorter));
    EXPECT_TRUE(ReadWholeFile(path) == shorter) << "replaced, not overwritten in part";
    // Empty content still leaves an existing, empty file.
    ASSERT_TRUE(WriteWholeFile(path, {}));
    EXPECT_TRUE(ReadWholeFile(path).empty());
    EXPECT_TRUE(FileExists(path));

    // A missing file and a folder both read as an empty block, the same result an empty file
    // gives.
    EXPECT_TRUE(ReadWholeFile(scratch.file("missing")).empty());
    EXPECT_TRUE(ReadWholeFile(scratch.path()).empty()) << "a folder reads as nothing";
    // A /proc file reports a size of 0 through stat, so reading must not stop at the size stat
    // gives.
    EXPECT_FALSE(ReadWholeFile("/proc/self/status").empty()) << "files without a size are read too";
    EXPECT_FALSE(WriteWholeFile(scratch.file("no/such/folder/x"), shorter));
    EXPECT_FALSE(WriteWholeFile(QString(), shorter));

    // True the first time; false once nothing is left to remove.
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(RemoveFile(path));
}

// Each read runs on its own thread with a 10 second limit, so a read that blocks is reported as a
// failure instead of hanging the test run.
TEST(Files, PipesAndDevicesReadAsNothingAtOnce) {
    // A pipe used to block the reader until some writer came. (/dev/zero, which never ends, is
    // refused the same way; it is not read here, where the old fault would eat all memory.)
    ScratchDir scratch;
    const QString pipe = scratch.file("pipe.bmp");
    ASSERT_EQ(::mkfifo(Native(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        auto read = std::async(std::launch::async, [path] { return ReadWholeFile(path); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading";
            // A writer that comes and goes lets the waiting reader end.
            ::close(::open(Native(pipe).constData(), O_RDWR));
        }
        // get() waits for the thread, so a stuck read must be released before this point or the
        // test would hang here.
        EXPECT_TRUE(read.get().empty());
    }
}

// Each case pairs a path with the FileFault that LastWriteError must report after writing there. A
// regular file standing where a folder should be reports FolderGone, as a missing folder does, and
// writing to a folder path reports Other.
TEST(Files, LastWriteErrorSaysWhyAWriteFailed) {
    ScratchDir scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.file("a file"), {}));
    const ByteBlock bytes = {1, 2, 3};
    struct Case {
        const char* what;
        QString path;
        FileFault error;
    };
    const Case cases[] = {
        {"missing folder", scratch.file("no/such/folder/x.bmp"), FileFault::FolderGone},
        {"a file where a folder should be", scratch.file("a file/x.bmp"), FileFault::FolderGone},
        // Refused even to root.
        {"a folder nobody may write", "/sys/x.bmp", FileFault::NoPermission},
        {"a full disk", "/dev/full", FileFault::NoSpace},
        {"a folder as the file", scratch.path(), FileFault::Other},
        {"written", scratch.file("x.bmp"), FileFault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case follows a failure or a success of another kind, so nothing is left over.
        WriteWholeFile(c.error == FileFault::None ? "/dev/full" : scratch.file("other.bmp"), bytes);
        // The write must return true only for the case whose expected fault is None.
        EXPECT_EQ(WriteWholeFile(c.path, bytes), c.error == FileFault::None);
        EXPECT_EQ(LastWriteError(), c.error);
    }
}

// A save that cannot be completed (a full disk) leaves the file it would have replaced as it
// was, wherever that file is reached from, and leaves nothing else behind; a complete one
// replaces the content and keeps the file's mode, and the link it was reached through.
TEST(Files, AFailedWriteLeavesTheOldFileWhole) {
    ScratchDir scratch;
    const ByteBlock old = PseudoRandomBytes(20'000, 7);
    const ByteBlock larger = PseudoRandomBytes(40'000, 8);
    const ByteBlock smaller = PseudoRandomBytes(10'000, 9);
    // Hidden and system entries are listed too, so a scratch file left by a failed write would
    // show in the comparison.
    const auto entries = [&] {
        return QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    const auto isLink = [](const QString& path) { return S_ISLNK(ModeOf(path)); };
    // The mode expected for a brand-new file: with a start-up mask of 022, 0666 & ~022 gives 0644.
    const mode_t newMode = 0666 & ~CreationMask();
    struct Case {
        const char* what;
        QString written;  // the name the write is given
        QString file;     // the file that holds the content, empty for a new one
        mode_t mode;      // the file's mode before, kept by a complete write
    };
    const Case cases[] = {
        {"a plain file", scratch.file("plain.bmp"), scratch.file("plain.bmp"), 0640},
        {"a file reached through a link", scratch.file("link.bmp"), scratch.file("target.bmp"), 0604},
        {"a new file", scratch.file("new.bmp"), QString(), newMode},
    };
    // Gives each existing holder the old content and then its case's mode. The new-file case has
    // no holder and is skipped.
    for (const Case& c : cases) {
        if (c.file.isEmpty()) continue;
        ASSERT_TRUE(WriteWholeFile(c.file, old));
        ASSERT_EQ(::chmod(Native(c.file).constData(), c.mode), 0);
    }
    // link.bmp points at target.bmp, so a write to link.bmp must put its content into target.bmp.
    ASSERT_TRUE(QFile::link(scratch.file("target.bmp"), scratch.file("link.bmp")));
    const QStringList before = entries();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The 30000-byte limit makes the 40000-byte write fail with NoSpace. The limit is
            // scoped, so it ends before the checks and the later 10000-byte write.
            FileSizeLimit full(30'000);
            EXPECT_FALSE(WriteWholeFile(c.written, larger));
            EXPECT_EQ(LastWriteError(), FileFault::NoSpace);
        }
        EXPECT_EQ(entries(), before) << "no cut file and no scratch file";
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(ReadWholeFile(c.file) == old) << "the old content stays whole";
            // Masking with 07777 compares the set-id and sticky bits as well as the permissions.
            EXPECT_EQ(ModeOf(c.file) & 07777, c.mode);
        }

        ASSERT_TRUE(WriteWholeFile(c.written, smaller));
        EXPECT_EQ(LastWriteError(), FileFault::None);
        EXPECT_TRUE(ReadWholeFile(c.written) == smaller);
        // For a link, the content and mode live in the target; for a new file, in the written name
        // itself.
        const QString holder = c.file.isEmpty() ? c.written : c.file;
        EXPECT_EQ(ModeOf(holder) & 07777, c.mode);
    }
    EXPECT_TRUE(isLink(scratch.file("link.bmp"))) << "the link stays a link";
    // Exactly the four names remain after all the writes, so nothing extra was created.
    EXPECT_EQ(entries(), QStringList({"link.bmp", "new.bmp", "plain.bmp", "target.bmp"}));
}

// What cannot be replaced by a new file is written in place: a device (a full one fails as a
// full disk, reached directly or through a link) and a file with a second name, which sees the
// new content too.
TEST(Files, DevicesAndHardLinkedFilesAreWrittenInPlace) {
    ScratchDir scratch;
    // A link to /dev/full must be written through rather than replaced by a regular file. The
    // write fails with NoSpace, and the link is still a link to a character device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), scratch.file("full.bmp")));
    EXPECT_FALSE(WriteWholeFile(scratch.file("full.bmp"), PseudoRandomBytes(1000, 1)));
    EXPECT_EQ(LastWriteError(), FileFault::NoSpace);
    EXPECT_TRUE(S_ISLNK(ModeOf(scratch.file("full.bmp"))));
    EXPECT_TRUE(S_ISCHR(ModeOf(QStringLiteral("/dev/full"))));

    const QString first = scratch.file("first.bmp");
    ASSERT_TRUE(WriteWholeFile(first, PseudoRandomBytes(1000, 2)));
    // The hard link gives the file a second name; writing through second.bmp must change the
    // content that first.bmp sees.
    ASSERT_EQ(::link(Native(first).constData(), Native(scratch.file("second.bmp")).constData()), 0);
    const ByteBlock fresh = PseudoRandomBytes(500, 3);
    ASSERT_TRUE(WriteWholeFile(scratch.file("second.bmp"), fresh));
    EXPECT_TRUE(ReadWholeFile(first) == fresh) << "both names still name one file";
    // The three entries are full.bmp, first.bmp and second.bmp, so no scratch file was left.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

// A folder that takes no new file, holding a file that may be written: written in place.
TEST(Files, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // Root bypasses folder permissions, so the refusal below would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may add files to any folder";
    ScratchDir scratch;
    const QString folder = scratch.file("closed");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(WriteWholeFile(folder + "/shot.bmp", PseudoRandomBytes(1000, 4)));
    // The folder is made read-and-enter only after the file is placed: no new entry can be created
    // in it, but the existing file stays writable.
    ASSERT_EQ(::chmod(Native(folder).constData(), 0500), 0);
    const ByteBlock fresh = PseudoRandomBytes(700, 5);
    EXPECT_TRUE(WriteWholeFile(folder + "/shot.bmp", fresh));
    EXPECT_TRUE(ReadWholeFile(folder + "/shot.bmp") == fresh);
    // A name not yet present cannot be created in the closed folder, and the error is reported as
    // NoPermission.
    EXPECT_FALSE(WriteWholeFile(folder + "/other.bmp", fresh));
    EXPECT_EQ(LastWriteError(), FileFault::NoPermission);
    ::chmod(Native(folder).constData(), 0700);
}

// True whenever a folder exists at the path after the call, including one already there or named
// with a trailing slash. Missing parents are not created, an empty path is refused, and a file in
// the way is left untouched.
TEST(Files, CreateFolderIsTrueOnlyWhenAFolderIsThereAfterwards) {
    ScratchDir scratch;
    const QString folder = scratch.file("录象文件");
    EXPECT_TRUE(CreateFolder(folder));
    EXPECT_TRUE(CreateFolder(folder)) << "already there";
    EXPECT_TRUE(CreateFolder(folder + "/")) << "with a trailing slash";
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(CreateFolder(scratch.file("a/b"))) << "no parent";
    EXPECT_FALSE(CreateFolder(QString()));

    ASSERT_TRUE(WriteWholeFile(scratch.file("截屏文件"), {}));
    EXPECT_FALSE(CreateFolder(scratch.file("截屏文件"))) << "a file in the way is no folder";
    EXPECT_TRUE(FileExists(scratch.file("截屏文件"))) << "and stays as it was";
}

// Opening an existing 5000-byte file truncates it. The descriptor must carry O_CLOEXEC, an empty
// write succeeds, and a repeated close still reports success.
TEST(Files, OutputFileWritesInSequenceAndRemembersFailures) {
    ScratchDir scratch;
    const QString path = scratch.file("recording.exe");
    ASSERT_TRUE(WriteWholeFile(path, PseudoRandomBytes(5000, 1)));
    {
        OutputFile out(path);
        ASSERT_TRUE(out.isOpen());
        // The flags are read while the file is open; after close there would be no descriptor to
        // find.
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

    // When the open fails, every later write and close fail too, and the fault met at open is
    // kept.
    OutputFile missing(scratch.file("no/such/folder/x.exe"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.write(expected));
    EXPECT_FALSE(missing.close());
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(missing.fault(), FileFault::FolderGone);

    // A full disk: the writes are buffered and may look fine, the close must not.
    OutputFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.isOpen());
    const ByteBlock block(100'000, 7);
    // The result of write is not checked here; only close and the kept fault are.
    full.write(block);
    EXPECT_FALSE(full.close());
    EXPECT_TRUE(full.failed());
    EXPECT_EQ(full.fault(), FileFault::NoSpace);
    // FileFaultText gives the user-facing message for a fault; for NoSpace this is the Chinese
    // text for insufficient disk space.
    EXPECT_EQ(FileFaultText(full.fault()), QStringLiteral("磁盘空间不足"));
}

// Files and folders made while another thread has set the umask for a moment (as the sound
// library's thread does) get the modes of the mask the program started with.
TEST(Files, NewFilesTakeTheModesOfTheStartUpMask) {
    // The start-up mask is read before the umask is changed. The old umask is restored before the
    // ASSERT, so a failing assertion cannot leave the strict 077 mask in place.
    const mode_t started = CreationMask();
    ScratchDir scratch;
    const ByteBlock bytes = {1, 2, 3};
    const mode_t moment = ::umask(077);
    const bool whole = WriteWholeFile(scratch.file("whole"), bytes);
    const bool folder = CreateFolder(scratch.file("folder"));
    OutputFile out(scratch.file("out.exe"));
    const bool written = out.write(bytes);
    // makeRunnable adds execute bits, so out.exe is expected at 0777 minus the start-up mask, like
    // the folder.
    const bool runnable = out.makeRunnable();
    out.close();
    ScratchFile scratchFile;
    const bool created = scratchFile.create(scratch.file("scratch.wav"));
    scratchFile.close();
    ::umask(moment);
    ASSERT_TRUE(whole && folder && written && runnable && created);
    // With a start-up mask of 022, the expected modes are 0644 for the files and 0755 for the
    // folder and the runnable output.
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(scratch.file("whole")), 0666 & ~started);
    EXPECT_EQ(modeOf(scratch.file("folder")), 0777 & ~started);
    EXPECT_EQ(modeOf(scratch.file("out.exe")), 0777 & ~started);
    EXPECT_EQ(modeOf(scratch.file("scratch.wav")), 0666 & ~started);
}

// A scratch file takes its name afresh: whatever held it, a link included, is replaced, and the
// link's target stays as it was.
TEST(Files, ScratchFileReplacesALinkInsteadOfFollowingIt) {
    // temp.wav links to an existing file and dangling.wav to a missing one; create must replace
    // each link with a regular file.
    ScratchDir scratch;
    const QString target = scratch.file("target");
    const ByteBlock old = {9, 9, 9, 9};
    ASSERT_TRUE(WriteWholeFile(target, old));
    ASSERT_TRUE(QFile::link(target, scratch.file("temp.wav")));
    ASSERT_TRUE(QFile::link(scratch.file("nowhere"), scratch.file("dangling.wav")));
    for (const char* name : {"temp.wav", "dangling.wav"}) {
        ScratchFile file;
        ASSERT_TRUE(file.create(scratch.file(name)));
        EXPECT_TRUE(file.append(ByteBlock{1, 2}));
        // Appending {1, 2} and then overwriting offset 0 with 5 gives {5, 2}.
        EXPECT_TRUE(file.writeAt(0, ByteBlock{5}));
        EXPECT_TRUE(file.close());
        EXPECT_FALSE(QFileInfo(scratch.file(name)).isSymLink());
        EXPECT_EQ(ReadWholeFile(scratch.file(name)), (ByteBlock{5, 2}));
    }
    // The old target keeps its four bytes, and the dangling link's target was never created.
    EXPECT_EQ(ReadWholeFile(target), old);
    EXPECT_FALSE(FileExists(scratch.file("nowhere")));
}

// Piece sizes of 1, 999, 10000 and 65536 are tried on 10000 bytes. The expected count is ceiling
// division: for 999, (10000 + 998) / 999 = 11, and for 65536 it is 1.
TEST(Files, ReadFileInPiecesGivesTheWholeFileInOrder) {
    ScratchDir scratch;
    const ByteBlock bytes = PseudoRandomBytes(10'000, 3);
    ASSERT_TRUE(WriteWholeFile(scratch.file("f"), bytes));
    for (const std::size_t piece : {std::size_t(1), std::size_t(999), std::size_t(10'000), std::size_t(65'536)}) {
        ByteBlock read;
        std::size_t pieces = 0;
        EXPECT_TRUE(ReadFileInPieces(scratch.file("f"), piece, [&](ByteView p) {
            EXPECT_LE(p.size(), piece);
            AppendBytes(read, p);
            ++pieces;
            return true;
        }));
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(pieces, (bytes.size() + piece - 1) / piece);
    }
    // A taker that returns false stops the read and makes the call return false. A missing file
    // also gives false, and its FileSize is -1.
    EXPECT_FALSE(ReadFileInPieces(scratch.file("f"), 100, [](ByteView) { return false; })) << "stopped by the taker";
    EXPECT_FALSE(ReadFileInPieces(scratch.file("missing"), 100, [](ByteView) { return true; }));
    EXPECT_EQ(FileSize(scratch.file("f")), 10'000);
    EXPECT_EQ(FileSize(scratch.file("missing")), -1);
}

TEST(Files, AtomicWriteLeavesTheOldFileOrTheWholeNewOne) {
    ScratchDir scratch;
    const QString path = scratch.file("SkinH_EL.dll");
    const ByteBlock whole = PseudoRandomBytes(20'000, 5);
    // Hidden entries are listed so that a leftover scratch copy would show.
    const auto entries = [&] { return QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden); };

    ASSERT_TRUE(WriteWholeFileAtomically(path, whole));
    EXPECT_TRUE(ReadWholeFile(path) == whole);
    EXPECT_EQ(entries(), QStringList{"SkinH_EL.dll"});

    // A disk that fills up part way: the file keeps its old content and no scratch copy stays.
    const ByteBlock larger = PseudoRandomBytes(40'000, 6);
    {
        // Under the limit, the 40000-byte content fails both for the existing name and for a new
        // one.
        FileSizeLimit full(30'000);
        EXPECT_FALSE(WriteWholeFileAtomically(path, larger));
        EXPECT_FALSE(WriteWholeFileAtomically(scratch.file("new.dll"), larger));
    }
    EXPECT_TRUE(ReadWholeFile(path) == whole);
    EXPECT_EQ(entries(), QStringList{"SkinH_EL.dll"}) << "no cut file, no scratch file";

    ASSERT_TRUE(WriteWholeFileAtomically(path, larger));
    EXPECT_TRUE(ReadWholeFile(path) == larger);
    // The replaced file has no group or other permission bits.
    EXPECT_EQ(ModeOf(path) & 077, 0u) << "the scratch file is private until it is complete";
    EXPECT_FALSE(WriteWholeFileAtomically(scratch.file("no/such/folder/x"), whole));
    EXPECT_EQ(entries(), QStringList{"SkinH_EL.dll"});
}

// The 100000-byte file is opened with O_CLOEXEC. A 1000-byte read at 99000 ends exactly at the end
// of the file; a read at 99001 would run one byte past and fails, as does a negative offset.
TEST(Files, ReadOnlyFileReadsPiecesInPlaceAndSeesACutOrChange) {
    ScratchDir scratch;
    const QString path = scratch.file("recording.exe");
    const ByteBlock bytes = PseudoRandomBytes(100'000, 4);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    const ReadOnlyFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 100'000);
    EXPECT_NE(OpenFlagsOf(path) & O_CLOEXEC, 0);
    ByteBlock piece(1000);
    ASSERT_TRUE(file.readAt(99'000, piece));
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), bytes.begin() + 99'000));
    EXPECT_FALSE(file.readAt(99'001, piece)) << "past the end";
    EXPECT_FALSE(file.readAt(-1, piece));
    EXPECT_TRUE(file.unchanged());

    // Cut short while open: reads past the new end fail, and the file is seen to have changed.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 50'000), 0);
    // After the cut to 50000 bytes, reads past the new end fail and reads from the start still
    // succeed; unchanged() then reports false.
    EXPECT_FALSE(file.readAt(99'000, piece));
    EXPECT_TRUE(file.readAt(0, piece));
    EXPECT_FALSE(file.unchanged());

    // Both a missing path and a folder fail to open.
    EXPECT_FALSE(ReadOnlyFile(scratch.file("missing")).isOpen());
    EXPECT_FALSE(ReadOnlyFile(scratch.path()).isOpen()) << "a folder is no file to read";
}
