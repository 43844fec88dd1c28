#pragma once
// Small helpers shared by the tests.
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <vector>

// A fresh folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Deterministic pseudo-random bytes for fixtures.
std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count, std::uint32_t seed);

// Processes events until `done` holds; false when `milliseconds` pass first.
bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds = 5000);

// While it lives, answers every message box that comes up with `answer` (a box without that
// button is rejected, as by Escape) and keeps what each showed.
class MessageBoxAnswerer {
public:
    struct Seen {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer);

    std::vector<Seen> seen;

private:
    QTimer timer_;
};

// While it lives, no file of this process may grow past `bytes`: a write beyond fails with
// EFBIG as a full disk would fail it (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t savedSoft_ = 0;
    void (*savedHandler_)(int) = nullptr;
};
