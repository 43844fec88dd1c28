#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Closes a file descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool WriteAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // no progress on a regular file: nothing more fits
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllAt(int fd, ByteView bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

mode_t ReadProcessUmask() {
    // /proc tells the mask without changing it; umask() itself can only be read by setting it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

mode_t NewFileMode() { return mode_t(0666 & ~CreationMask()); }

// Opens `path` for writing from its start: a new file gets NewFileMode() whatever the umask of
// the moment (open alone would apply it), an existing one is truncated and keeps its mode.
int CreateOrTruncate(const QByteArray& native) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, NewFileMode());
            return fd;
        }
        if (errno != EEXIST) return -1;
        const int existing = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (existing >= 0 || errno != ENOENT) return existing;
        // Removed between the two calls: create it after all.
    }
    return -1;
}

// A folder that nobody but the user can change: a folder (not a link to one) owned by the
// user, inside a parent that others cannot rename it out of.
bool IsPrivateParent(const QByteArray& parent) {
    struct stat st {};
    if (::stat(parent.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || (st.st_mode & S_ISVTX) != 0;
}

QString OneTimePrivateFolder() {
    // Last resort when no fixed place passes the checks: a fresh folder with a random name,
    // made once per run.
    static const QString folder = [] {
        QByteArray pattern = "/tmp/vexcap-" + QByteArray::number(::geteuid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) return QString();
        return QFile::decodeName(pattern) + QLatin1Char('/');
    }();
    return folder;
}

}  // namespace

QString OwnExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
}

QString ProgramFolder() {
    const QString exe = OwnExecutablePath();
    if (exe.isEmpty()) return QDir::currentPath();
    const qsizetype slash = exe.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : exe.left(slash);
}

QString OwnFileName() {
    const QString exe = OwnExecutablePath();
    return exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
}

bool MakePrivateFolder(const QString& path) {
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
    const QByteArray native = NativePath(clean);
    const QByteArray parent = NativePath(QFileInfo(clean).absolutePath());
    if (native.isEmpty() || !IsPrivateParent(parent)) return false;
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    // Open without following a link and check what was actually opened.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Others may have placed files in a folder they could write to: not ours to trust.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
    if ((st.st_mode & 0777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return false;
    return true;
}

QString TempFolder() {
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/'))) candidates << runtime + QStringLiteral("/vexcap");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        cache = home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
    }
    if (!cache.isEmpty()) {
        ::mkdir(NativePath(cache).constData(), 0700);  // the usual place, missing on a fresh account
        candidates << cache + QStringLiteral("/vexcap");
    }
    candidates << QStringLiteral("/tmp/vexcap-%1").arg(::geteuid());
    for (const QString& folder : candidates) {
        if (MakePrivateFolder(folder)) return folder + QLatin1Char('/');
    }
    return OneTimePrivateFolder();
}

unsigned CreationMask() {
    static const mode_t mask = ReadProcessUmask();
    return mask;
}

FileFault FileFaultOf(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return FileFault::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileFault::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFault::NoPermission;
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
        return FileFault::FolderGone;
    default:
        return FileFault::Other;
    }
}

QString FileFaultText(FileFault fault) {
    switch (fault) {
    case FileFault::None:
        return {};
    case FileFault::NoSpace:
        return QStringLiteral("磁盘空间不足");
    case FileFault::NoPermission:
        return QStringLiteral("没有写入权限");
    case FileFault::FolderGone:
        return QStringLiteral("文件夹已不存在");
    case FileFault::Other:
        break;
    }
    return QStringLiteral("写入出错");
}

bool FileExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &st) == 0;
}

ByteBlock ReadWholeFile(const QString& path) {
    ByteBlock bytes;
    // Only plain files are read whole: a pipe would block the caller until some writer came
    // (not even opening waits for one), and a device such as /dev/zero never ends.
    const Descriptor fd(::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return bytes;
    // The size from fstat is a first guess only (files in /proc report 0, a file may grow);
    // whatever lies past it comes in through a small buffer, so that the usual exact guess
    // never makes the block grow.
    bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t used = 0;
    for (;;) {
        std::uint8_t extra[65536];
        const bool inBlock = used < bytes.size();
        const ssize_t n = inBlock ? ::read(fd.get(), bytes.data() + used, bytes.size() - used)
                                  : ::read(fd.get(), extra, sizeof extra);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        if (!inBlock) bytes.insert(bytes.end(), extra, extra + n);
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

ReadOnlyFile::ReadOnlyFile(const QString& path) {
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = st.st_size;
    modifiedNs_ = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), modifiedNs_(other.modifiedNs_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        modifiedNs_ = other.modifiedNs_;
    }
    return *this;
}

ReadOnlyFile OpenOwnExecutable() { return ReadOnlyFile(QStringLiteral("/proc/self/exe")); }

bool ReadOnlyFile::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (fd_ < 0 || offset < 0) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + std::int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadOnlyFile::unchanged() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    return st.st_size == size_ &&
           std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec == modifiedNs_;
}

namespace {

enum class Replacement { Done, Failed, Unavailable };

// Writes `bytes` to a fresh file beside `native`, which takes `mode` (and, when given, the
// owner and group of `owner`) before anything is written, and renames it to `native` once the
// bytes have reached the disk: whoever opens `native` finds the old content or all of the new.
// Nothing is left behind on failure (errno tells why). Unavailable when the folder takes no new
// file or the owner cannot be given.
Replacement ReplaceThroughFreshFile(const QByteArray& native, ByteView bytes, mode_t mode,
                                    const struct stat* owner = nullptr) {
    const qsizetype slash = native.lastIndexOf('/');
    // A short name of its own: the target's name may already be as long as a name can be.
    QByteArray fresh = native.left(slash + 1) + ".vexcap-XXXXXX";
    Descriptor fd(::mkostemp(fresh.data(), O_CLOEXEC));
    if (!fd.valid()) return Replacement::Unavailable;
    const auto drop = [&](Replacement result) {
        const int error = errno;
        ::unlink(fresh.constData());
        errno = error;
        return result;
    };
    if (owner && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid()) &&
        ::fchown(fd.get(), owner->st_uid, owner->st_gid) != 0) {
        return drop(Replacement::Unavailable);
    }
    if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        ::close(fd.release()) != 0 ||  // NFS and full disks may report only here
        ::rename(fresh.constData(), native.constData()) != 0) {
        return drop(Replacement::Failed);
    }
    return Replacement::Done;
}

thread_local FileFault lastWriteError = FileFault::None;

bool WriteFailed() {
    lastWriteError = FileFaultOf(errno);
    return false;
}

bool WrittenInPlace(const QByteArray& native, ByteView bytes) {
    Descriptor fd(CreateOrTruncate(native));
    if (!fd.valid()) return WriteFailed();
    if (!WriteAll(fd.get(), bytes)) return WriteFailed();
    if (::close(fd.release()) != 0) return WriteFailed();
    lastWriteError = FileFault::None;
    return true;
}

}  // namespace

bool WriteWholeFile(const QString& path, ByteView bytes) {
    QByteArray native = NativePath(path);
    if (native.isEmpty()) {
        errno = ENOENT;
        return WriteFailed();
    }
    // Through a link, the file it leads to is replaced and the link stays.
    struct stat st {};
    bool exists = ::lstat(native.constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(native.constData(), resolved) && ::stat(resolved, &st) == 0) native = resolved;
        else st.st_mode = 0;  // leads nowhere: left to the plain write, which fails as it should
    }
    // Written in place: whatever is no plain file (a device, a folder), a file that has other
    // names (a hard link would keep the old content) and a file in a folder that takes no new
    // file or whose owner cannot be kept. There a failed write leaves a cut file.
    const bool replaceable = !exists || (S_ISREG(st.st_mode) && st.st_nlink == 1);
    if (replaceable) {
        const mode_t mode = exists ? mode_t(st.st_mode & 07777) : NewFileMode();
        switch (ReplaceThroughFreshFile(native, bytes, mode, exists ? &st : nullptr)) {
        case Replacement::Done:
            lastWriteError = FileFault::None;
            return true;
        case Replacement::Failed:
            return WriteFailed();
        case Replacement::Unavailable:
            break;
        }
    }
    return WrittenInPlace(native, bytes);
}

FileFault LastWriteError() { return lastWriteError; }

bool WriteWholeFileAtomically(const QString& path, ByteView bytes) {
    // Private until complete, and kept so; whatever held the name (a link included) is replaced.
    return ReplaceThroughFreshFile(NativePath(path), bytes, 0600) == Replacement::Done;
}

bool RemoveFile(const QString& path) {
    return !path.isEmpty() && ::unlink(NativePath(path).constData()) == 0;
}

bool CreateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = NativePath(path);
    if (::mkdir(native.constData(), 0700) == 0) {
        ::chmod(native.constData(), mode_t(0777 & ~CreationMask()));
        return true;
    }
    struct stat st {};
    return errno == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

OutputFile::OutputFile(const QString& path) {
    // Close on exec, so that programs started meanwhile (a recording being played) do not
    // inherit the file.
    fd_ = path.isEmpty() ? -1 : CreateOrTruncate(NativePath(path));
    if (fd_ < 0) fail(path.isEmpty() ? ENOENT : errno);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::fail(int errorNumber) {
    if (fault_ == FileFault::None) {
        fault_ = FileFaultOf(errorNumber);
        if (fault_ == FileFault::None) fault_ = FileFault::Other;
    }
}

bool OutputFile::write(ByteView bytes) {
    if (fd_ < 0) {
        fail(EBADF);
        return false;
    }
    if (!WriteAll(fd_, bytes)) fail(errno);
    return !failed();
}

bool OutputFile::makeRunnable() {
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    const mode_t runnable = st.st_mode | (mode_t(0777 & ~CreationMask()) & ((st.st_mode & 0444) >> 2));
    return ::fchmod(fd_, runnable & 07777) == 0;
}

bool OutputFile::isAt(const QString& path) const {
    struct stat open {};
    struct stat named {};
    return fd_ >= 0 && ::fstat(fd_, &open) == 0 && ::stat(NativePath(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool OutputFile::isRegularFile() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed();  // never opened (failed already) or closed before
    // NFS and full disks may report only here.
    if (::close(std::exchange(fd_, -1)) != 0) fail(errno);
    return !failed();
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::create(const QString& path) {
    if (fd_ >= 0) close();
    failed_ = false;
    const QByteArray native = NativePath(path);
    if (native.isEmpty()) return false;
    // Whatever holds the name goes first (a link is removed, not followed); then the name is
    // taken only by a file made here: O_EXCL fails rather than follow a link planted meanwhile.
    ::unlink(native.constData());
    fd_ = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    ::fchmod(fd_, NewFileMode());
    return true;
}

bool ScratchFile::append(ByteView bytes) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAll(fd_, bytes)) failed_ = true;
    return !failed_;
}

bool ScratchFile::writeAt(std::uint64_t offset, ByteView bytes) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAllAt(fd_, bytes, off_t(offset))) failed_ = true;
    return !failed_;
}

bool ScratchFile::close() {
    if (fd_ < 0) return !failed_;
    if (::close(std::exchange(fd_, -1)) != 0) failed_ = true;
    return !failed_;
}

bool ReadFileInPieces(const QString& path, std::size_t pieceBytes,
                      const std::function<bool(ByteView)>& take) {
    const Descriptor fd(::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid() || pieceBytes == 0) return false;
    ByteBlock piece(pieceBytes);
    for (;;) {
        std::size_t used = 0;
        while (used < piece.size()) {
            const ssize_t n = ::read(fd.get(), piece.data() + used, piece.size() - used);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        if (used == 0) return true;
        if (!take(ByteView(piece.data(), used))) return false;
        if (used < piece.size()) return true;
    }
}

std::int64_t FileSize(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(NativePath(path).constData(), &st) != 0) return -1;
    return std::int64_t(st.st_size);
}
