#include "support/test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/vexcap-test-XXXXXX") {}

std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> out(count);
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
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
