#include "platform/process.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

QString StartFailureText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("文件没有运行权限，或者它所在的位置不允许运行程序。");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件不存在。");
    case ENOEXEC:
    case ELIBBAD:
        return QStringLiteral("文件不是可以运行的程序。");
    case ETXTBSY:
        return QStringLiteral("文件正在被写入，请稍后再试。");
    default:
        return qt_error_string(error);
    }
}

// Tidies up the attributes and file actions of one start.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

bool RunFile(const QString& file, QString* reason) {
    const auto failed = [reason](int error) {
        if (reason) *reason = StartFailureText(error);
        return false;
    };
    if (file.isEmpty()) return failed(ENOENT);
    // The absolute name, so that a bare file name is never looked up on the search path.
    const QFileInfo info(file);
    QByteArray program = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    SpawnSetup setup;
    posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    // The program starts clean: no signal blocked or ignored because this one has them so, and
    // in a session of its own, so that what ends this program does not end the playback.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    char* arguments[] = {program.data(), nullptr};
    pid_t pid = 0;
    // Unlike a fork and exec, this reports the reason when the program cannot be started.
    const int error = posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, arguments, environ);
    if (error != 0) return failed(error);
    // Collects the ended program, so that it does not stay behind as a zombie.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
