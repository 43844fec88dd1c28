// make_long_recording FILE MEGABYTES [FPS [SECONDS]]: writes a self-playing recording of about
// MEGABYTES of full-screen-video-like frames (1920 x 1080, half the rows change every frame, bytes
// that compress about 2:1 as real video does) at FPS frames per second (default 60), or of
// SECONDS of them when given, with a quiet tone as long as the frames. It carries this build's
// player, as the recorder writes it.
//
// For the player's benchmark (tests/bench/player_long_bench.sh): the frames of 20 s come to about
// 2 GB, like a real 20 s recording of full-screen video.
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/player_image.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "recording_format/recording_writer.h"
#include "support/recording_fixture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBand = 540;  // rows changed per frame

void AppendFrame(ByteBlock& out, int frame, std::int32_t timeMs, std::uint32_t& noise) {
    const int first = (frame * 37) % (kHeight - kBand);
    AppendFrameHeader(out, {std::int16_t(100 + frame % 1000), std::int16_t(100 + frame % 700), timeMs, kBand});
    const std::size_t stride = std::size_t(ScreenStride(kWidth));
    for (int row = first; row < first + kBand; ++row) {
        const std::size_t at = out.size();
        out.resize(at + kPixelRunHeaderSize + 3 * kWidth);
        StorePixelRun(out.data() + at, {std::int32_t(kFirstPixelPosition + stride * std::size_t(row)), 3 * kWidth});
        std::uint8_t* bytes = out.data() + at + kPixelRunHeaderSize;
        for (int i = 0; i < 3 * kWidth; i += 4) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            for (int j = 0; j < 4 && i + j < 3 * kWidth; ++j) {
                bytes[i + j] = std::uint8_t(((i + j + frame + row) & 0xF0) | ((noise >> (8 * j)) & 0x0F));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE MEGABYTES [FPS [SECONDS]]\n", argv[0]);
        return 2;
    }
    const double target = std::atof(argv[2]) * 1e6;
    const double fps = argc > 3 ? std::atof(argv[3]) : 60.0;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 0.0;
    OutputFile file(QString::fromLocal8Bit(argv[1]));
    std::int64_t written = 0;
    RecordingWriter writer([&](ByteView bytes) {
        written += std::int64_t(bytes.size());
        return file.write(bytes);
    });
    writer.writeStart(PlayerImageBytes());
    ByteBlock staged;
    staged.reserve(kMaxFrameBlockBytes);
    const std::size_t frameBytes = kFrameHeaderSize + std::size_t(kBand) * (kPixelRunHeaderSize + 3 * kWidth);
    std::uint32_t noise = 0x12345678;
    int frames = 0;
    std::int32_t lastMs = 0;
    int blocks = 0;
    // The compressed size is known only per block: stop once the blocks written reach the target.
    for (;;) {
        const auto timeMs = std::int32_t(std::lround(frames * 1000.0 / fps));
        if (seconds > 0 ? timeMs > seconds * 1000 : double(written) >= target) break;
        AppendFrame(staged, frames++, timeMs, noise);
        lastMs = timeMs;
        if (staged.size() + frameBytes > kMaxFrameBlockBytes) {
            writer.writeBlock(staged);
            staged.clear();
            ++blocks;
        }
    }
    if (!staged.empty()) {
        writer.writeBlock(staged);
        ++blocks;
    }
    const RecordingTail tail = TailFor(kWidth, kHeight, lastMs);
    writer.writeEnd(tail, CompressBytes(ToneWav(lastMs / 1000.0, 1500)));
    const bool ok = file.close() && writer.ok();
    std::printf("%s: %.1f MB, %d frames, %d blocks, %.2f s\n", argv[1], double(written) / 1e6, frames, blocks,
                lastMs / 1000.0);
    return ok ? 0 : 1;
}
