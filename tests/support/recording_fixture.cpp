/*
 * Builds synthetic recordings for tests. Screens are 24-bit bottom-up bitmaps with a written
 * header, filled with xorshift bytes and painted with rectangles. FramesFromScreens compares each
 * screen with the one before it, byte by byte, to make pixel runs and frame records.
 * WriteTestRecording sends a player image, the staged blocks and a tail with compressed sound
 * through RecordingWriter into a memory buffer, and ToneWav supplies that sound.
 */
#include "support/recording_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "platform/compression.h"
#include "recording_format/recording_writer.h"

namespace {

// Writes a bitmap file header and info header: "BM", the total size, the pixel offset, a 40-byte
// info header, a positive height meaning bottom-up rows, one plane and 24 bits per pixel. All
// other fields stay zero.
void PutHeader(std::uint8_t* out, int width, int height) {
    const std::uint32_t image = std::uint32_t(ScreenStride(width) * height);
    std::memset(out, 0, kScreenHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    WriteLE<std::uint32_t>(out + 2, std::uint32_t(kScreenHeaderSize) + image);
    WriteLE<std::uint32_t>(out + 10, std::uint32_t(kScreenHeaderSize));
    WriteLE<std::uint32_t>(out + 14, 40);
    WriteLE<std::int32_t>(out + 18, width);
    WriteLE<std::int32_t>(out + 22, height);
    WriteLE<std::uint16_t>(out + 26, 1);
    WriteLE<std::uint16_t>(out + 28, 24);
    WriteLE<std::uint32_t>(out + 34, image);
}

}  // namespace

ByteBlock TestScreen(int width, int height, std::uint32_t seed) {
    const std::size_t stride = std::size_t(ScreenStride(width));
    ByteBlock screen(kScreenHeaderSize + stride * std::size_t(height), 0);
    PutHeader(screen.data(), width, height);
    std::uint32_t x = seed;
    // Seed 0 skips the fill, which leaves the screen black.
    for (int row = 0; row < height && seed != 0; ++row) {
        std::uint8_t* pixels = screen.data() + kScreenHeaderSize + stride * std::size_t(row);
        for (int i = 0; i < 3 * width; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            pixels[i] = std::uint8_t(x >> 24);
        }
    }
    return screen;
}

void FillRect(ByteBlock& screen, int x, int y, int w, int h, std::uint8_t blue, std::uint8_t green,
              std::uint8_t red) {
    const int width = ReadLE<std::int32_t>(screen.data() + 18);
    const int height = ReadLE<std::int32_t>(screen.data() + 22);
    const std::size_t stride = std::size_t(ScreenStride(width));
    // The rectangle is clipped to the screen, so parts outside are ignored.
    for (int ty = std::max(y, 0); ty < std::min(y + h, height); ++ty) {
        // Top-down y is turned into a stored row: on a screen 4 rows high, y = 0 is stored row 3.
        std::uint8_t* row = screen.data() + kScreenHeaderSize + stride * std::size_t(height - 1 - ty);
        for (int tx = std::max(x, 0); tx < std::min(x + w, width); ++tx) {
            row[3 * tx] = blue;
            row[3 * tx + 1] = green;
            row[3 * tx + 2] = red;
        }
    }
}

std::vector<MadeFrame> FramesFromScreens(const std::vector<ScreenStep>& steps) {
    std::vector<MadeFrame> frames;
    if (steps.empty()) return frames;
    // Starting from all zeros makes the first frame carry every non-black row.
    ByteBlock previous(steps.front().screen.size(), 0);
    const int width = ReadLE<std::int32_t>(steps.front().screen.data() + 18);
    const int height = ReadLE<std::int32_t>(steps.front().screen.data() + 22);
    const std::size_t stride = std::size_t(ScreenStride(width));
    std::int16_t lastX = 0;
    std::int16_t lastY = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const ScreenStep& step = steps[index];
        ByteBlock runs;
        std::int16_t runCount = 0;
        for (int row = 0; row < height; ++row) {
            const std::size_t a = kScreenHeaderSize + stride * std::size_t(row);
            // Only pixel bytes are compared; row padding is never part of a run.
            const std::size_t b = a + 3 * std::size_t(width);  // one past the row's pixel bytes
            std::size_t k = a;
            while (k < b && step.screen[k] == previous[k]) ++k;
            if (k == b) continue;
            std::size_t m = b - 1;
            while (step.screen[m] == previous[m]) --m;
            // The run's position is k + 1, counting from 1 over the whole picture including its
            // header. For a change only at the row's byte 4, the run has length 1.
            AppendPixelRun(runs, std::int32_t(k + 1), ByteView(step.screen).subspan(k, m - k + 1));
            ++runCount;
        }
        previous = step.screen;
        // lastX and lastY start at 0, so a first step that changes no byte and has the pointer at
        // (0, 0) makes no frame.
        if (runCount == 0 && step.pointerX == lastX && step.pointerY == lastY) continue;
        MadeFrame frame;
        frame.header = {step.pointerX, step.pointerY, step.timeMs, runCount};
        frame.step = index;
        AppendFrameHeader(frame.bytes, frame.header);
        AppendBytes(frame.bytes, runs);
        frames.push_back(std::move(frame));
        lastX = step.pointerX;
        lastY = step.pointerY;
    }
    return frames;
}

ByteBlock FakePlayerImage() {
    const std::string_view head = "\x7f" "ELF stand-in for the player (0^_^0) luYinWenJian ";
    const std::string_view rest = " rest of the player (0^_^0) luYinWenJian";
    ByteBlock image;
    AppendBytes(image, AsBytes(head.data(), head.size()));
    AppendBytes(image, RecordingMarker());
    AppendBytes(image, AsBytes(rest.data(), rest.size()));
    return image;
}

ByteBlock WriteTestRecording(const TestRecording& recording) {
    ByteBlock file;
    // The sink appends to memory and always reports success.
    RecordingWriter writer([&file](ByteView bytes) {
        AppendBytes(file, bytes);
        return true;
    });
    writer.writeStart(recording.playerImage);
    for (const ByteBlock& block : recording.blocks) writer.writeBlock(block);
    // The sound is compressed here, while blocks are passed to the writer as they are staged.
    writer.writeEnd(recording.tail, CompressBytes(recording.wav));
    return file;
}

RecordingTail TailFor(int width, int height, std::int32_t durationMs) {
    RecordingTail tail;
    tail.durationMs = durationMs;
    // The tail's screen header is the same one TestScreen writes, so it matches the screens of
    // that size.
    PutHeader(tail.screenHeader.data(), width, height);
    return tail;
}

ByteBlock ToneWav(double seconds, int amplitude) {
    const int rate = 22050;
    // The sample count is truncated: 0.5 seconds gives 11025 samples, a data chunk of 22050 bytes
    // and a RIFF size of 36 + 22050.
    const auto samples = std::uint32_t(seconds * rate);
    ByteBlock wav;
    AppendBytes(wav, AsBytes("RIFF", 4));
    AppendLE<std::uint32_t>(wav, 36 + 2 * samples);
    AppendBytes(wav, AsBytes("WAVEfmt ", 8));
    AppendLE<std::uint32_t>(wav, 16);
    AppendLE<std::uint16_t>(wav, 1);  // PCM
    AppendLE<std::uint16_t>(wav, 1);  // mono
    AppendLE<std::uint32_t>(wav, rate);
    // The byte rate is two bytes per mono 16-bit sample, and the block align that follows is 2.
    AppendLE<std::uint32_t>(wav, rate * 2);
    AppendLE<std::uint16_t>(wav, 2);
    AppendLE<std::uint16_t>(wav, 16);
    AppendBytes(wav, AsBytes("data", 4));
    AppendLE<std::uint32_t>(wav, 2 * samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        AppendLE<std::int16_t>(wav, std::int16_t(amplitude * std::sin(2 * M_PI * 440 * i / rate)));
    }
    return wav;
}
