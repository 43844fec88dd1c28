// Memory and time of the image editor on a large picture: a BMP of the given size is opened in
// the editor, then the adjust dialog is opened and confirmed, the picture is turned a quarter,
// made negative and the step undone and redone, then flipped, turned back (undone and redone)
// and resized to three quarters (undone). For each step: wall time and the process's peak resident
// memory during the step (the peak is reset before each step), against the picture's own size.
// Run: <build>/bench/editor_memory_bench [WIDTH HEIGHT [short]] (default 8000 8000), on a
// display or with QT_QPA_PLATFORM=offscreen; "short" leaves out the brightness, the turns, the flip and the resize.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>

#include "editor/adjust_dialog.h"
#include "editor/editor_toolbar.h"
#include "editor/image_editor_window.h"
#include "editor/resize_dialog.h"
#include "platform/canvas.h"
#include "platform/files.h"

namespace {

long StatusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted)) return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double Megabytes(long kilobytes) { return double(kilobytes) / 1024.0; }

// A photo-like gradient with noise, written as a 24-bit BMP without holding a second copy.
bool WritePicture(const QString& path, int width, int height) {
    PictureBytes picture = MakePictureBytes(width, height);
    const std::size_t stride = std::size_t(PictureStride(width));
    std::uint32_t state = 12345;
    for (int r = 0; r < height; ++r) {
        std::uint8_t* row = picture.data() + kPictureHeaderSize + std::size_t(r) * stride;
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28);
            row[3 * x] = std::uint8_t((x * 255 / width + noise) & 0xff);
            row[3 * x + 1] = std::uint8_t((r * 255 / height + noise) & 0xff);
            row[3 * x + 2] = std::uint8_t(((x + r) * 127 / (width + height) + noise) & 0xff);
        }
    }
    return WriteWholeFile(path, picture);
}

void Step(const char* name, double pictureMegabytes, const std::function<void()>& work) {
    QCoreApplication::processEvents();
    ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QCoreApplication::processEvents();
    const long peak = StatusKilobytes("VmHWM");
    const long after = StatusKilobytes("VmRSS");
    std::printf("%-22s %7.3f s   before %7.0f MB   peak %7.0f MB (%.2f x picture)   after %7.0f MB\n", name,
                seconds, Megabytes(before), Megabytes(peak), Megabytes(peak) / pictureMegabytes, Megabytes(after));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int width = argc >= 3 ? std::atoi(argv[1]) : 8000;
    const int height = argc >= 3 ? std::atoi(argv[2]) : 8000;
    const bool all = argc < 4 || std::strcmp(argv[3], "short") != 0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.bmp"));
    if (!WritePicture(path, width, height)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double pictureMegabytes = double(MakePictureBytes(0, 0).size() + std::size_t(PictureStride(width)) * std::size_t(height)) / 1048576.0;
    std::printf("picture %d x %d, %.0f MB; resident at start %.0f MB\n", width, height, pictureMegabytes,
                Megabytes(StatusKilobytes("VmRSS")));

    Canvas shot;
    shot.resize(2, 2);
    EditorState state;
    ImageEditorWindow editor(shot, state);
    editor.setMessageFunction([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    editor.show();
    Step("open file", pictureMegabytes, [&] { editor.openPictureFile(path); });
    Step("paint", pictureMegabytes, [&] { editor.repaint(); });
    Step("adjust dialog opens", pictureMegabytes, [&] {
        AdjustDialog dialog(editor.picture(), BrightnessMode, &editor);
        dialog.show();
        QCoreApplication::processEvents();
    });
    if (all) Step("brightness on OK", pictureMegabytes, [&] {
        AdjustDialog dialog(editor.picture(), BrightnessMode, &editor);
        dialog.applyAdjustment();
    });
    if (all) Step("quarter turn on OK", pictureMegabytes, [&] {
        AdjustDialog dialog(editor.picture(), RotateMode, &editor);
        dialog.previewRotateClockwise();
        dialog.applyAdjustment();
    });
    Step("negative", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kNegativeButton); });
    Step("undo", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kUndoButton); });
    Step("redo", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kRedoButton); });
    if (all) {
        Step("flip on OK", pictureMegabytes, [&] {
            AdjustDialog dialog(editor.picture(), FlipMode, &editor);
            dialog.previewFlipHorizontal();
            dialog.applyAdjustment();
        });
        Step("turn back on OK", pictureMegabytes, [&] {
            AdjustDialog dialog(editor.picture(), RotateMode, &editor);
            dialog.previewRotateCounterClockwise();
            dialog.applyAdjustment();
        });
        Step("undo of the turn", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kUndoButton); });
        Step("redo of the turn", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kRedoButton); });
        Step("resize to 3/4 on OK", pictureMegabytes, [&] {
            ResizeDialog dialog(editor.picture(), &editor);
            dialog.onWidthBoxFocused();
            dialog.widthBox().setText(QString::number(width * 3 / 4));
            dialog.applyResize();
        });
        Step("undo of the resize", pictureMegabytes, [&] { editor.onEditorToolbarButton(EditorToolbar::kUndoButton); });
    }
    std::printf("resident at end %.0f MB (%.2f x picture)\n", Megabytes(StatusKilobytes("VmRSS")),
                Megabytes(StatusKilobytes("VmRSS")) / pictureMegabytes);
    return 0;
}
