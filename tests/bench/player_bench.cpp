// Playback speed of the player, on whatever display QT_QPA_PLATFORM gives (run it on the X
// display for real figures):
//   1. full-screen frames at 1920 x 1080 (every row changed) read, applied, drawn with the
//      pointer and shown per second, as the playback loop does them, with and without the
//      round of window events the loop lets through before every run;
//   2. the time from the start of playback to the first frame on screen when the first block
//      holds 160 MB of frames: reading and splitting the file, decompressing, applying, drawing.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "platform/compression.h"
#include "platform/messages.h"
#include "platform/picture.h"
#include "player/player_window.h"
#include "player/pointer_image.h"
#include "recording_format/frame_reader.h"
#include "recording_format/recording_reader.h"
#include "recording_format/screen_picture.h"
#include "support/recording_fixture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A frame that changes every row of the screen: desktop-like content (flat areas, gradients,
// some text-like noise) that moves with the frame number.
void AppendFullFrame(ByteBlock& out, int frame) {
    AppendFrameHeader(out, {std::int16_t(frame % kWidth), std::int16_t(frame % kHeight), 16 * frame, kHeight});
    ByteBlock row(3 * std::size_t(kWidth));
    std::uint32_t noise = 0x9e3779b9u * std::uint32_t(frame + 1);
    for (int r = 0; r < kHeight; ++r) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = row.data() + 3 * x;
            const bool text = ((x / 8 + r / 16 + frame) % 7) == 0;
            if (text) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                p[0] = p[1] = p[2] = std::uint8_t(noise & 0x80 ? 0x20 : 0xf0);
            } else {
                p[0] = std::uint8_t(x / 8 + frame);
                p[1] = std::uint8_t(r / 4);
                p[2] = std::uint8_t(200 + (frame & 15));
            }
        }
        AppendPixelRun(out, std::int32_t(55 + std::int64_t(ScreenStride(kWidth)) * r), row);
    }
}

struct LoopResult {
    int frames = 0;
    double seconds = 0;
};

// The playback loop's work for every frame of `block`, without the waits.
LoopResult PlayFrames(PlayerWindow& window, const ByteBlock& block, ScreenPicture& picture, const Picture& pointer,
                      bool eventsPerRun) {
    PlayerCanvas& canvas = window.canvas();
    LoopResult result;
    const auto start = Clock::now();
    FrameReader frames(block);
    while (!frames.atEnd()) {
        ProcessEvents();
        FrameHeader header;
        if (!frames.readFrameHeader(header).ok()) break;
        for (int r = 0; r < header.runCount; ++r) {
            if (eventsPerRun) ProcessEvents();
            PixelRun run;
            ByteView bytes;
            if (!frames.readPixelRun(run, bytes).ok() || !picture.applyRun(run, bytes).ok()) return result;
        }
        canvas.drawPictureBytes(picture.bytes(), canvas.width(), canvas.height());
        canvas.drawPicture(pointer, header.pointerX, header.pointerY);
        canvas.repaint();
        ++result.frames;
    }
    result.seconds = Seconds(start);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    PlayerWindow window;
    window.showMaximized();
    window.canvas().resize(kWidth, kHeight);
    for (int i = 0; i < 50; ++i) ProcessEvents();
    const std::optional<Picture> pointer = LoadPicture(PointerImageBytes());
    if (!pointer) return 1;
    const RecordingTail tail = TailFor(kWidth, kHeight, 0);

    // 1. Full-screen frames per second.
    ByteBlock block;
    for (int frame = 0; frame < 120; ++frame) AppendFullFrame(block, frame);
    for (const bool eventsPerRun : {true, false}) {
        ScreenPicture picture(tail.screenHeader, kWidth, kHeight);
        PlayFrames(window, block, picture, *pointer, eventsPerRun);  // warm-up: pages, caches
        const LoopResult result = PlayFrames(window, block, picture, *pointer, eventsPerRun);
        std::printf("full-screen frames at %dx%d (%s): %d in %.3f s = %.1f frames/s, %.2f ms per frame\n", kWidth,
                    kHeight, eventsPerRun ? "events before every run" : "events before every frame",
                    result.frames, result.seconds, result.frames / result.seconds,
                    1000 * result.seconds / result.frames);
    }

    // 2. Start to first frame with a 160 MB first block.
    ByteBlock big;
    int frames = 0;
    const std::size_t frameBytes = kFrameHeaderSize + std::size_t(kHeight) * (kPixelRunHeaderSize + 3 * kWidth);
    while (big.size() + frameBytes <= kMaxFrameBlockBytes) AppendFullFrame(big, frames++);
    TestRecording recording;
    recording.blocks.push_back(big);
    recording.tail = TailFor(kWidth, kHeight, 16 * frames);
    const ByteBlock file = WriteTestRecording(recording);
    std::printf("first block: %d frames, %.1f MB staged, file %.1f MB\n", frames, big.size() / 1e6, file.size() / 1e6);
    big = {};

    const auto start = Clock::now();
    const RecordingReader reader(file);
    const double splitSeconds = Seconds(start);
    const ByteBlock first = DecompressFrameBlock(reader.videoPieces().front());
    const double decompressSeconds = Seconds(start);
    ScreenPicture picture(tail.screenHeader, kWidth, kHeight);
    FrameReader frameReader(first);
    FrameHeader header;
    frameReader.readFrameHeader(header);
    for (int r = 0; r < header.runCount; ++r) {
        ProcessEvents();
        PixelRun run;
        ByteView bytes;
        frameReader.readPixelRun(run, bytes);
        picture.applyRun(run, bytes);
    }
    window.canvas().drawPictureBytes(picture.bytes(), kWidth, kHeight);
    window.canvas().drawPicture(*pointer, header.pointerX, header.pointerY);
    window.canvas().repaint();
    const double firstFrameSeconds = Seconds(start);
    std::printf("start to first frame with a 160 MB block: %.1f ms (split %.1f ms, decompress %.1f ms, "
                "first frame %.1f ms)\n",
                1000 * firstFrameSeconds, 1000 * splitSeconds, 1000 * (decompressSeconds - splitSeconds),
                1000 * (firstFrameSeconds - decompressSeconds));
    return 0;
}
