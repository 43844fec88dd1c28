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

bool FileExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &st) == 0;
}

ByteBlock ReadWholeFile(const QString& path) {
    ByteBlock bytes;
    const Descriptor fd(::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return bytes;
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

namespace {

thread_local FileError lastWriteError = FileError::None;

FileError FileErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileError::NoFolder;
    case EACCES:
    case EPERM:
    case EROFS: return FileError::NotAllowed;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError::DiskFull;
    default: return FileError::Other;
    }
}

bool WriteFailed() {
    lastWriteError = FileErrorOf(errno);
    return false;
}

}  // namespace

bool WriteWholeFile(const QString& path, ByteView bytes) {
    Descriptor fd(::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return WriteFailed();
    if (!WriteAll(fd.get(), bytes)) return WriteFailed();
    if (::close(fd.release()) != 0) return WriteFailed();  // NFS and full disks report here
    lastWriteError = FileError::None;
    return true;
}

FileError LastWriteError() { return lastWriteError; }

bool RemoveFile(const QString& path) {
    return !path.isEmpty() && ::unlink(NativePath(path).constData()) == 0;
}

bool CreateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = NativePath(path);
    if (::mkdir(native.constData(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ChangeFileAttributes(const QString& path, int attributes) {
    // Linux files carry no hidden mark (only a leading "." hides one, and renaming the file
    // would change what callers find under its name), so the attributes are accepted
    // without effect for a file that exists.
    Q_UNUSED(attributes);
    return FileExists(path);
}

QString FindFile(const QString& path, int attributes) {
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
    struct stat st {};
    if (clean.isEmpty() || ::stat(NativePath(clean).constData(), &st) != 0) return {};
    const bool wantFolders = (attributes & 16) != 0;
    if (S_ISDIR(st.st_mode) != wantFolders) return {};
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

void EndFindFile() {
    // FindFile keeps no search open between calls.
}

OutputFile::OutputFile(const QString& path) {
    // "e": close on exec, so that programs started meanwhile (a recording being played)
    // do not inherit the file.
    file_.reset(std::fopen(NativePath(path).constData(), "wbe"));
    failed_ = file_ == nullptr;
}

bool OutputFile::write(ByteView bytes) {
    if (!file_) {
        failed_ = true;
        return false;
    }
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) failed_ = true;
    return !failed_;
}

bool OutputFile::close() {
    if (!file_) return !failed_;  // never opened (failed already) or closed before
    std::FILE* f = file_.release();
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) failed_ = true;
    return !failed_;
}
