/*
 * Loads a carried shared library only when its bytes match an expected image exactly: HoldsExactly
 * compares the opened file, and dlopen then reaches that same descriptor through /proc/self/fd
 * before one symbol is looked up.
 */
#include "platform/library.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the open file `fd` holds exactly `expected`.
bool HoldsExactly(int fd, ByteView expected) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) != expected.size()) return false;
    std::size_t done = 0;
    std::uint8_t buffer[16384];
    while (done < expected.size()) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // A zero-length read before the end means the file shrank, and a read longer than what
        // remains means it grew; either is a mismatch.
        if (n <= 0 || std::size_t(n) > expected.size() - done) return false;
        if (std::memcmp(buffer, expected.data() + done, std::size_t(n)) != 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

LibraryFunction LoadCarriedLibrarySymbol(const QString& path, ByteView expected, const char* symbol) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* library = nullptr;
    if (HoldsExactly(fd, expected)) {
        // Through the descriptor just checked, not the name, which may point elsewhere by now.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        library = ::dlopen(self.constData(), RTLD_NOW | RTLD_LOCAL);
    }
    ::close(fd);
    if (!library) return nullptr;
    return reinterpret_cast<LibraryFunction>(::dlsym(library, symbol));
}
