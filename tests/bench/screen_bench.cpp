// Screen snapshot and canvas costs at the recording size. Run on a 1920x1080 display:
//   source scripts/session.sh; start_display 1920x1080; build/bench/screen_bench
// Snapshot = grab (XShmGetImage, measured through a 1-pixel ScreenArea) + conversion.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/canvas.h"
#include "platform/screen.h"

namespace {

// The first snapshot checks that a display answers; without one the benchmark is skipped instead
// of timing failing calls. The loop refills the same `bytes`, and the label records the screen
// size the figures belong to.
void SnapshotInto(benchmark::State& state) {
    PictureBytes bytes;
    if (!ScreenSnapshotInto(bytes)) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        ScreenSnapshotInto(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(std::to_string(ScreenWidth()) + "x" + std::to_string(ScreenHeight()));
}
BENCHMARK(SnapshotInto)->Unit(benchmark::kMillisecond)->UseRealTime();

void GrabOnly(benchmark::State& state) {
    // A zero screen width is taken as no display.
    if (ScreenWidth() == 0) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ScreenArea(0, 0, 1, 1));
}
BENCHMARK(GrabOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void ConversionOnly(benchmark::State& state) {
    const int width = 1920;
    const int height = 1080;
    // Source rows are 4 bytes a pixel with a pitch of width * 4 (1920 * 4 = 7680 bytes), so the
    // conversion reads 7680 * 1080 = 8,294,400 bytes a run. The output is sized by PictureStride,
    // as the converter writes it.
    std::vector<std::uint8_t> source(std::size_t(width) * 4 * height, 0x5a);
    std::vector<std::uint8_t> rows(std::size_t(PictureStride(width)) * height);
    for (auto _ : state) {
        ConvertBgrxToPictureRows(source.data(), std::size_t(width) * 4, width, height, rows.data());
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(ConversionOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// One player frame: the whole picture drawn onto the canvas (argument 1: and painted as the
// window system would, into a 32-bit backing image).
void CanvasFrame(benchmark::State& state) {
    Canvas canvas;
    MoveControl(canvas, 0, 0, 1920, 1080);
    PictureBytes frame = MakePictureBytes(1920, 1080);
    // A pattern varying byte to byte, so the drawn picture is not uniform.
    for (std::size_t i = 54; i < frame.size(); ++i) frame[i] = std::uint8_t(i * 7);
    QImage backing(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        canvas.drawPictureBytes(frame);
        // With argument 0 only drawPictureBytes is timed. With argument 1 the render into the
        // backing image is added, so the difference between the two is the painting cost.
        if (state.range(0) != 0) canvas.render(&backing);
        benchmark::DoNotOptimize(backing.constBits());
    }
}
BENCHMARK(CanvasFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void CanvasPictureBytesCopy(benchmark::State& state) {
    Canvas canvas;
    MoveControl(canvas, 0, 0, 1920, 1080);
    for (auto _ : state) benchmark::DoNotOptimize(CanvasPictureBytes(canvas));
}
BENCHMARK(CanvasPictureBytesCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform so the canvas benchmarks run without a display; a
    // platform already set is kept. It must be set before QApplication is built, which reads it.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
