#pragma once
// Builds recordings for tests: frames made from a sequence of known screen pictures the way a
// recorder makes them (one run per changed row, spanning its first to last changed byte), and
// whole recording files written through RecordingWriter.
#include <cstdint>
#include <vector>

#include "recording_format/recording_layout.h"

// A screen picture (PictureBytes) of width x height; pixel bytes from `seed` (0: all black).
// Padding bytes are zero.
ByteBlock TestScreen(int width, int height, std::uint32_t seed);
// The screen with the rectangle x, y, w, h (top-down pixel coordinates) filled with one colour.
void FillRect(ByteBlock& screen, int x, int y, int w, int h, std::uint8_t blue, std::uint8_t green,
              std::uint8_t red);

struct ScreenStep {
    ByteBlock screen;  // PictureBytes of the recording's size
    std::int16_t pointerX = 0;
    std::int16_t pointerY = 0;
    std::int32_t timeMs = 0;
};

struct MadeFrame {
    FrameHeader header;
    ByteBlock bytes;        // the whole FrameRecord
    std::size_t step = 0;  // the step whose screen it rebuilds
};

// Frames for the steps in order, each relative to the picture before it (all black before the
// first). A step that changes nothing and keeps the pointer makes no frame.
std::vector<MadeFrame> FramesFromScreens(const std::vector<ScreenStep>& steps);

// A stand-in for the player's image: some bytes with the marker once and both separators.
ByteBlock FakePlayerImage();

struct TestRecording {
    ByteBlock playerImage = FakePlayerImage();
    std::vector<ByteBlock> blocks;  // staged FrameRecords per block (compressed when written)
    RecordingTail tail;
    ByteBlock wav;  // compressed when written
};

// The recording file, written through RecordingWriter into memory.
ByteBlock WriteTestRecording(const TestRecording& recording);

// The tail for a screen of width x height whose last frame came at durationMs.
RecordingTail TailFor(int width, int height, std::int32_t durationMs);

// `seconds` of a 440 Hz tone of the given amplitude, as a 16-bit mono WAV file at 22050 Hz.
ByteBlock ToneWav(double seconds, int amplitude);
