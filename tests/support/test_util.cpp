/*
 * Holds the shared test helpers: a temporary folder, seeded bytes, a bounded event wait, a timer
 * that answers message boxes, and a scoped limit on file size.
 */
#include "support/test_util.h"

#include <signal.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/vexcap-test-XXXXXX") {}

std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> out(count);
    // xorshift started at 0 would stay 0, so seed 0 is treated as 1.
    std::uint32_t x = seed ? seed : 1u;
    for (auto& b : out) {  // xorshift32
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // done is checked before the time, so a condition that already holds returns true even with 0
    // milliseconds.
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer) {
    timer_.setInterval(10);
    // Every 10 ms the timer looks for a visible modal message box and records what it shows before
    // it answers.
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons()});
        if (QAbstractButton* button = box->button(answer)) button->click();
        else box->reject();
    });
    timer_.start();
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of ending the
    // process.
    savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    savedSoft_ = limit.rlim_cur;
    // Only the soft limit changes; the hard limit is kept, and the saved soft value is put back on
    // destruction.
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(savedSoft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, savedHandler_);
}
