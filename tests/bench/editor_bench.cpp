// Speed of the editor's colour filters and turns on a 3840 x 2160 picture, one core.
// Run: <build>/bench/editor_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "editor/colour_filters.h"
#include "editor/rotations.h"

namespace {

// 3840 x 2160 at 3 bytes per pixel is about 24.9 million pixel bytes, before any row padding or
// header.
constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Smooth gradients with noise on top, like a photo; the noise keeps the saturation ranking
// from being predictable.
const PictureBytes& Source() {
    // Built once and shared by every benchmark. The fixed seed 12345 makes the picture the same on
    // every run.
    static const PictureBytes picture = [] {
        PictureBytes p = MakePictureBytes(kWidth, kHeight);
        std::uint32_t state = 12345;
        const int stride = PictureStride(kWidth);
        for (int r = 0; r < kHeight; ++r) {
            // Row r starts after the header at r strides. Bytes 3*x to 3*x+2 are pixel x's three
            // channels.
            std::uint8_t* row = p.data() + kPictureHeaderSize + std::size_t(r) * std::size_t(stride);
            for (int x = 0; x < kWidth; ++x) {
                // A linear congruential step. The top 5 bits give 0..31, so noise ranges from -16
                // to 15.
                state = state * 1664525u + 1013904223u;
                const int noise = int(state >> 27) - 16;
                // For example, at x = 1920 the gradient is 1920*255/3840 = 127. Noise is added,
                // and clamping keeps the result within 0..255.
                row[3 * x] = std::uint8_t(std::clamp(x * 255 / kWidth + noise, 0, 255));
                row[3 * x + 1] = std::uint8_t(std::clamp(r * 255 / kHeight - noise, 0, 255));
                // This channel gets half the noise, so it varies less than the other two.
                row[3 * x + 2] = std::uint8_t(std::clamp((x + r) * 255 / (kWidth + kHeight) + noise / 2, 0, 255));
            }
        }
        return p;
    }();
    return picture;
}

template <typename Operation>
void Run(benchmark::State& state, Operation operation) {
    const PictureBytes& source = Source();
    for (auto _ : state) {
        // Every iteration builds a new result, so allocation and copying are part of the time;
        // BM_PlainCopy times that copy on its own.
        PictureBytes result = operation(source);
        benchmark::DoNotOptimize(result.data());
    }
    // Throughput counts the whole source buffer per iteration, header included.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}

void BM_RedChannel(benchmark::State& s) { Run(s, [](ByteView p) { return ShiftedColorChannel(p, 37, kRedChannelStart); }); }
void BM_Brightness(benchmark::State& s) { Run(s, [](ByteView p) { return BrightnessAdjusted(p, 37); }); }
void BM_ContrastUp(benchmark::State& s) { Run(s, [](ByteView p) { return ContrastAdjusted(p, 37); }); }
// ContrastUp and ContrastDown pass +37 and -37, so both signs are timed. The saturation pair does
// the same.
void BM_ContrastDown(benchmark::State& s) { Run(s, [](ByteView p) { return ContrastAdjusted(p, -37); }); }
void BM_SaturationUp(benchmark::State& s) { Run(s, [](ByteView p) { return SaturationAdjusted(p, 37); }); }
void BM_SaturationDown(benchmark::State& s) { Run(s, [](ByteView p) { return SaturationAdjusted(p, -37); }); }
void BM_RotateClockwise(benchmark::State& s) { Run(s, [](ByteView p) { return RotatedClockwise(p); }); }
void BM_RotateCounterClockwise(benchmark::State& s) { Run(s, [](ByteView p) { return RotatedCounterClockwise(p); }); }
void BM_Rotate180(benchmark::State& s) { Run(s, [](ByteView p) { return Rotated180(p); }); }
// The copy every filter starts from, for comparison.
void BM_PlainCopy(benchmark::State& s) { Run(s, [](ByteView p) { return PictureBytes(p.begin(), p.end()); }); }

}  // namespace

// Registration order is run order, so the plain copy runs first as the baseline.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateClockwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateCounterClockwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond);

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
