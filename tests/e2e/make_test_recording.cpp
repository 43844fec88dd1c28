// Test tool for the player's end-to-end runs.
//
//   make_test_recording playback DIR   recording.exe of four known frames 1.5 s apart, and
//                                      frame-1.ppm .. frame-4.ppm: the canvas each should show
//                                      (screen with the pointer drawn by the cursor's own masks)
//   make_test_recording long DIR       recording.exe whose second frame comes after 60 s
//   make_test_recording narration DIR  recording.exe of one frame at 0.5 s with 3 s of tone: the
//                                      sound goes on over the still screen after the frame
//   make_test_recording damaged DIR    recording.exe whose second block holds a run outside the
//                                      picture (the first frame plays, then the damage shows)
//   make_test_recording bare DIR       bare.exe: the player alone, as built
//   make_test_recording match DIR SHOT prints the number of the frame-N.ppm equal to SHOT (a PPM
//                                      of the canvas), or 0
//
// The recordings carry the stripped player this build made, as the recorder writes them.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/player_image.h"
#include "platform/compression.h"
#include "player/pointer_image.h"
#include "recording_format/recording_writer.h"
#include "support/recording_fixture.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

bool WriteFile(const std::string& path, ByteView bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

ByteBlock ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBlock{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ScreenStep> PlaybackSteps() {
    ByteBlock screen = TestScreen(kWidth, kHeight, 0);
    // Bands of colour so that a picture drawn upside down or shifted cannot match.
    for (int band = 0; band < 8; ++band) {
        FillRect(screen, 0, band * 30, kWidth, 30, std::uint8_t(30 * band), std::uint8_t(200 - 20 * band),
                 std::uint8_t(90 + 15 * band));
    }
    std::vector<ScreenStep> steps;
    steps.push_back({screen, 50, 40, 1500});
    FillRect(screen, 100, 60, 120, 80, 0, 0, 255);
    steps.push_back({screen, 120, 100, 3000});
    steps.push_back({screen, 200, 150, 4500});  // the pointer alone moves
    FillRect(screen, 10, 150, 60, 60, 255, 0, 0);
    steps.push_back({screen, 315, 230, 6000});  // the arrow is cut by the canvas's edge
    return steps;
}

// The screen as a top-down RGB picture with the pointer drawn the way a cursor is drawn:
// screen AND transparency mask, then XOR colour mask.
ByteBlock CanvasWithPointer(const ScreenStep& step) {
    ByteBlock rgb(std::size_t(kWidth) * kHeight * 3);
    const std::size_t stride = std::size_t(ScreenStride(kWidth));
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = step.screen.data() + 54 + stride * std::size_t(kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* out = rgb.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 3;
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
    }
    const ByteView cur = PointerImageBytes();
    const std::uint8_t* colourMask = cur.data() + 22 + 40 + 8;
    const std::uint8_t* andMask = colourMask + 128;
    for (int cy = 0; cy < 32; ++cy) {
        for (int cx = 0; cx < 32; ++cx) {
            const int x = step.pointerX + cx;
            const int y = step.pointerY + cy;
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
            const std::size_t bit = std::size_t(31 - cy) * 32 + std::size_t(cx);  // masks are bottom-up
            const bool andBit = (andMask[bit / 8] >> (7 - bit % 8)) & 1;
            const bool xorBit = (colourMask[bit / 8] >> (7 - bit % 8)) & 1;
            std::uint8_t* out = rgb.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 3;
            for (int c = 0; c < 3; ++c) {
                out[c] = std::uint8_t((andBit ? out[c] : 0) ^ (xorBit ? 0xff : 0));
            }
        }
    }
    return rgb;
}

ByteBlock Ppm(ByteView rgb) {
    const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    ByteBlock out(header.begin(), header.end());
    AppendBytes(out, rgb);
    return out;
}

// The pixel bytes of a binary PPM, or nothing when it is not one of the expected size.
ByteBlock PpmPixels(const ByteBlock& file) {
    std::string text(file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(file.size(), 64)));
    std::istringstream in(text);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    if (magic != "P6" || width != kWidth || height != kHeight || maxValue != 255) return {};
    const std::size_t start = std::size_t(in.tellg()) + 1;
    const std::size_t size = std::size_t(kWidth) * kHeight * 3;
    if (file.size() < start + size) return {};
    return ByteBlock(file.begin() + std::ptrdiff_t(start), file.begin() + std::ptrdiff_t(start + size));
}

ByteBlock Recording(const std::vector<ByteBlock>& blocks, std::int32_t durationMs, int toneSeconds = 1) {
    ByteBlock file;
    RecordingWriter writer([&file](ByteView bytes) {
        AppendBytes(file, bytes);
        return true;
    });
    writer.writeStart(PlayerImageBytes());
    for (const ByteBlock& block : blocks) writer.writeBlock(block);
    writer.writeEnd(TailFor(kWidth, kHeight, durationMs), CompressBytes(ToneWav(toneSeconds, 2000)));
    return file;
}

ByteBlock Joined(const std::vector<MadeFrame>& frames) {
    ByteBlock block;
    for (const MadeFrame& frame : frames) AppendBytes(block, frame.bytes);
    return block;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc >= 3 ? argv[1] : "";
    const std::string dir = argc >= 3 ? argv[2] : "";
    const std::vector<ScreenStep> steps = PlaybackSteps();
    const std::vector<MadeFrame> frames = FramesFromScreens(steps);
    if (kind == "playback") {
        // Two blocks, so that playback crosses from one to the next.
        const ByteBlock file = Recording({Joined({frames[0], frames[1]}), Joined({frames[2], frames[3]})}, 6000);
        bool ok = WriteFile(dir + "/recording.exe", file);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ok = ok && WriteFile(dir + "/frame-" + std::to_string(i + 1) + ".ppm", Ppm(CanvasWithPointer(steps[frames[i].step])));
        }
        return ok ? 0 : 1;
    }
    if (kind == "long") {
        std::vector<MadeFrame> late = {frames[0], frames[1]};
        late[1].bytes[4] = 0x60;  // frameTimeMs 60,000 (0xEA60)
        late[1].bytes[5] = 0xEA;
        late[1].bytes[6] = 0;
        late[1].bytes[7] = 0;
        late[0].bytes[4] = 0xF4;  // 500 ms
        late[0].bytes[5] = 0x01;
        return WriteFile(dir + "/recording.exe", Recording({Joined(late)}, 60000)) ? 0 : 1;
    }
    if (kind == "narration") {
        ByteBlock frame = frames[0].bytes;
        WriteLE<std::int32_t>(frame.data() + 4, 500);
        return WriteFile(dir + "/recording.exe", Recording({frame}, 500, 3)) ? 0 : 1;
    }
    if (kind == "damaged") {
        ByteBlock bad;
        AppendFrameHeader(bad, {5, 5, 1600, 1});
        AppendPixelRun(bad, 54 + std::int32_t(ScreenStride(kWidth)) * kHeight, ByteBlock(4, 0xff));
        return WriteFile(dir + "/recording.exe", Recording({frames[0].bytes, bad}, 1600)) ? 0 : 1;
    }
    if (kind == "bare") return WriteFile(dir + "/bare.exe", PlayerImageBytes()) ? 0 : 1;
    if (kind == "match" && argc == 4) {
        const ByteBlock shot = PpmPixels(ReadFile(argv[3]));
        for (std::size_t i = 0; i < frames.size() && !shot.empty(); ++i) {
            if (PpmPixels(ReadFile(dir + "/frame-" + std::to_string(i + 1) + ".ppm")) == shot) {
                std::printf("%zu\n", i + 1);
                return 0;
            }
        }
        std::printf("0\n");
        return 0;
    }
    std::fprintf(stderr, "usage: make_test_recording playback|long|damaged DIR | match DIR SHOT.ppm\n");
    return 2;
}
