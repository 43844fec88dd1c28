// Time of each conversion of a desktop-sized picture (1920 x 1080): flat areas, gradients,
// text-like detail and noise, as a screenshot has them.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/convert.h"

namespace {

// A function-local static, so the folder is made on first use and kept until the program exits.
// The source picture and every benchmark's output file go into it.
const QTemporaryDir& Folder() {
    static QTemporaryDir dir(QDir::tempPath() + "/vexcap-bench-XXXXXX");
    return dir;
}

QString SourceBmp() {
    // The lambda runs once, on the first call. Only the first benchmark pays for drawing and
    // saving the picture, and later calls return the cached path.
    static const QString path = [] {
        QImage image(1920, 1080, QImage::Format_RGB888);
        image.fill(QColor(236, 233, 216));
        QPainter p(&image);
        QLinearGradient g(0, 0, 1920, 0);
        g.setColorAt(0, QColor(10, 36, 106));
        g.setColorAt(1, QColor(166, 202, 240));
        p.fillRect(0, 0, 1920, 30, g);
        // Sixty labels in a grid of 6 columns by 10 rows. For example, i = 7 is drawn at x = 20 +
        // 1*300 = 320 and y = 60 + 1*100 = 160, and the last row sits at y = 960.
        for (int i = 0; i < 60; ++i) p.drawText(20 + (i % 6) * 300, 60 + (i / 6) * 100, "截屏 Vexcap 0123456789");
        p.end();
        // Fills the bottom-right 720 x 480 block with values computed from the coordinates. For
        // example, x = 1200, y = 600 gives red 720000 % 251 = 132 and green 1800 % 253 = 29.
        for (int y = 600; y < 1080; ++y)
            for (int x = 1200; x < 1920; ++x) image.setPixel(x, y, qRgb(x * y % 251, (x + y) % 253, x ^ y));
        const QString file = Folder().filePath("source.bmp");
        image.save(file, "BMP");
        return file;
    }();
    return path;
}

template <typename F>
void Run(benchmark::State& state, const char* name, F convert) {
    const QString source = SourceBmp();
    // Each benchmark has its own target path, and every iteration overwrites it. The size counted
    // afterwards is therefore that of the last conversion.
    const QString target = Folder().filePath(name);
    // DoNotOptimize keeps the conversion's return value observed, so the call cannot be dropped as
    // unused.
    for (auto _ : state) benchmark::DoNotOptimize(convert(source, target));
    // Reported next to the timing as a user counter, so output size can be compared across
    // formats.
    state.counters["bytes"] = static_cast<double>(QFile(target).size());
}

void BM_Jpeg(benchmark::State& s) { Run(s, "a.jpg", [](auto& a, auto& b) { return ConvertBmpToJpeg(a, b, false, 75, true, 0); }); }
void BM_Tiff(benchmark::State& s) { Run(s, "a.tiff", [](auto& a, auto& b) { return ConvertBmpToTiff(a, b, false); }); }
void BM_Png(benchmark::State& s) { Run(s, "a.png", [](auto& a, auto& b) { return ConvertBmpToPng(a, b, 24); }); }
void BM_Ppm(benchmark::State& s) { Run(s, "a.ppm", [](auto& a, auto& b) { return ConvertBmpToPpm(a, b, true); }); }
void BM_Pgm(benchmark::State& s) { Run(s, "a.pgm", [](auto& a, auto& b) { return ConvertBmpToPgm(a, b, true); }); }
void BM_Pbm(benchmark::State& s) { Run(s, "a.pbm", [](auto& a, auto& b) { return ConvertBmpToPbm(a, b); }); }
void BM_Pcx(benchmark::State& s) { Run(s, "a.pcx", [](auto& a, auto& b) { return ConvertBmpToPcx(a, b); }); }
void BM_Pics(benchmark::State& s) { Run(s, "a.pics", [](auto& a, auto& b) { return ConvertBmpToPics(a, b); }); }
void BM_Sgi(benchmark::State& s) { Run(s, "a.sgi", [](auto& a, auto& b) { return ConvertBmpToSgi(a, b); }); }

BENCHMARK(BM_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pgm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pbm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sgi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Chooses the offscreen platform only when the caller has not set one. The benchmark then runs
    // without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // text drawing of the source picture needs fonts
    // Runs after QGuiApplication is constructed, and reads the benchmark library's flags from the
    // same argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
