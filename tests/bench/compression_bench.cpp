// Compression of recording blocks: speed and ratio of CompressBytes and of other zstd levels
// on desktop-like frame data (what the recorder stages: the changed byte span of every pixel
// row of each frame, after a first full screen).
//
//   compression_bench [--block_mb=N (at most the 160,000,000 of a recording block)] [benchmark options]
//   compression_bench --save_frame=FILE.png   (one frame of the test desktop, to look at)
//   compression_bench --corpus=FILE [benchmark options]   (a block of staged frames recorded
//       elsewhere instead of the test desktop, e.g. one decompressed from a recording of video)
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/compression.h"

namespace {

std::size_t blockBytes = kMaxBlockBytes;
std::string corpusFile;  // empty: the test desktop

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photo as wallpaper: smooth colours with the per-pixel noise of a camera, which is what
// keeps real screens from compressing like flat colour.
const QImage& Wallpaper() {
    static const QImage wallpaper = [] {
        QImage image(kWidth, kHeight, QImage::Format_BGR888);
        QRandomGenerator noise(11);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const int n = int(noise.bounded(5)) - 2;
                row[3 * x] = std::uint8_t(std::clamp(120 + y / 12 + n, 0, 255));
                row[3 * x + 1] = std::uint8_t(std::clamp(80 + x / 16 + (x * y / 9000) % 40 + n, 0, 255));
                row[3 * x + 2] = std::uint8_t(std::clamp(40 + (x + y) / 20 + n, 0, 255));
            }
        }
        return image;
    }();
    return wallpaper;
}

// A desktop: photo wallpaper, a picture, and windows with title bars and text. `step` moves
// the things that change while someone works: typed text, a scrolling list, a dragged
// window, a ticking clock.
QImage DesktopFrame(int step) {
    QImage image = Wallpaper().copy();
    QPainter p(&image);

    QRandomGenerator photoNoise(7);
    for (int y = 0; y < 300; y += 4)
        for (int x = 0; x < 400; x += 4)
            p.fillRect(1450 + x, 80 + y, 4, 4,
                       QColor(120 + x / 8 + int(photoNoise.bounded(20)), 90 + y / 6 + int(photoNoise.bounded(20)), 60));

    auto window = [&](QRect r, const QString& title) {
        p.fillRect(r, Qt::white);
        p.fillRect(r.x(), r.y(), r.width(), 28, QColor(60, 60, 70));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 10));
        p.drawText(r.x() + 8, r.y() + 19, title);
        p.setPen(QColor(40, 40, 40));
    };
    window(QRect(60, 60, 900, 700), QStringLiteral("文档 - 编辑器"));
    p.setFont(QFont(QStringLiteral("Monospace"), 11));
    const QString typed = QStringLiteral("录象文件处理中请稍侯... The quick brown fox jumps over the lazy dog 0123456789 ");
    for (int line = 0; line < 30; ++line) {
        const int shown = line < step % 30 ? typed.size() : (line == step % 30 ? (step * 7) % typed.size() : 0);
        p.drawText(72, 110 + line * 21, typed.left(shown));
    }

    const int dx = (step * 13) % 500;
    window(QRect(700 + dx, 420, 640, 480), QStringLiteral("文件列表"));
    p.setFont(QFont(QStringLiteral("Sans"), 10));
    for (int row = 0; row < 20; ++row) {
        const int item = row + step / 3;
        if (item % 2) p.fillRect(702 + dx, 452 + row * 22, 636, 22, QColor(235, 240, 250));
        p.drawText(712 + dx, 468 + row * 22, QStringLiteral("截屏文件_%1.jpg    %2 KB    2026-12-14").arg(item).arg(item * 37 % 900));
    }

    p.fillRect(0, kHeight - 32, kWidth, 32, QColor(20, 20, 25));
    p.setPen(Qt::white);
    p.drawText(kWidth - 120, kHeight - 10, QStringLiteral("18:%1:%2").arg(step / 60 % 60, 2, 10, QChar('0')).arg(step % 60, 2, 10, QChar('0')));
    return image;
}

// Appends each row's changed span (24-bit BGR as in a BMP) after its place and length.
void AppendChangedRows(ByteBlock& out, const QImage& before, const QImage& after, std::uint32_t time) {
    AppendLE<std::uint32_t>(out, time);
    const int stride = kWidth * 3;
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* a = before.constScanLine(y);
        const std::uint8_t* b = after.constScanLine(y);
        int first = 0;
        while (first < stride && a[first] == b[first]) ++first;
        if (first == stride) continue;
        int last = stride - 1;
        while (a[last] == b[last]) --last;
        AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>((kHeight - 1 - y) * ((stride + 3) & ~3) + first + 55));
        AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(last - first + 1));
        out.insert(out.end(), b + first, b + last + 1);
    }
}

ByteBlock CorpusFromFile() {
    std::ifstream in(corpusFile, std::ios::binary);
    ByteBlock out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.size() > blockBytes) out.resize(blockBytes);
    if (out.empty()) std::fprintf(stderr, "corpus %s is empty or unreadable\n", corpusFile.c_str());
    return out;
}

const ByteBlock& Corpus() {
    static const ByteBlock corpus = [] {
        if (!corpusFile.empty()) return CorpusFromFile();
        ByteBlock out;
        out.reserve(blockBytes + (8u << 20));
        QImage previous(kWidth, kHeight, QImage::Format_BGR888);
        previous.fill(Qt::black);
        for (int step = 0; out.size() < blockBytes; ++step) {
            QImage frame = DesktopFrame(step);
            AppendChangedRows(out, previous, frame, static_cast<std::uint32_t>(step * 40));
            // Now and then the whole screen changes (another program comes to the front).
            previous = frame;
            if (step % 120 == 119) previous.fill(Qt::black);
        }
        out.resize(blockBytes);
        return out;
    }();
    return corpus;
}

ByteBlock CompressAt(ByteView bytes, int level, int workers) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, workers);
    const std::size_t bound = ZSTD_compressBound(bytes.size());
    const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
    const std::size_t n = ZSTD_compress2(cctx, room.get(), bound, bytes.data(), bytes.size());
    ZSTD_freeCCtx(cctx);
    return ZSTD_isError(n) ? ByteBlock() : ByteBlock(room.get(), room.get() + n);
}

void BM_ZstdLevel(benchmark::State& state) {
    const ByteBlock& corpus = Corpus();
    const int level = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    std::size_t packed = 0;
    for (auto _ : state) {
        const ByteBlock out = CompressAt(corpus, level, workers);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    state.counters["ratio"] = double(corpus.size()) / double(packed);
}
BENCHMARK(BM_ZstdLevel)
    ->ArgNames({"level", "workers"})
    ->Args({1, 0})->Args({3, 0})->Args({6, 0})->Args({9, 0})
    ->Args({1, 4})->Args({3, 2})->Args({3, 4})->Args({3, 8})->Args({6, 4})
    ->Args({1, 6})->Args({1, 8})->Args({2, 4})->Args({2, 6})->Args({-1, 4})->Args({-3, 4})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompressBytes(benchmark::State& state) {
    const ByteBlock& corpus = Corpus();
    std::size_t packed = 0;
    for (auto _ : state) {
        const ByteBlock out = CompressBytes(corpus);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    state.counters["ratio"] = double(corpus.size()) / double(packed);
}
BENCHMARK(BM_CompressBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecompressBytes(benchmark::State& state) {
    const ByteBlock packed = CompressBytes(Corpus());
    for (auto _ : state) {
        const auto out = DecompressBytes(packed);
        if (!out || out->size() != Corpus().size()) {
            state.SkipWithError("round trip failed");
            break;
        }
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Corpus().size()));
}
BENCHMARK(BM_DecompressBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--block_mb=", 11) == 0)
            blockBytes = std::min<std::size_t>(kMaxBlockBytes, std::strtoull(argv[i] + 11, nullptr, 10) << 20);
        if (std::strncmp(argv[i], "--corpus=", 9) == 0) corpusFile = argv[i] + 9;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);  // fonts for the text on the frames
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save_frame=", 13) == 0) return DesktopFrame(45).save(QString::fromLocal8Bit(argv[i] + 13)) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
