// Fuzz target for the recording reader: bytes in, a rebuilt picture or an error out, never a
// read outside the input or the picture.
//
// Each input is tried twice: as a whole recording file, and as the contents of one frame block
// inside an otherwise well-formed recording (its first two bytes choosing a small screen size),
// so that the frame and run parsing is reached without first having to forge compressed data.
#include <cstddef>
#include <cstdint>

#include "platform/compression.h"
#include "recording_format/recording_reader.h"
#include "support/recording_fixture.h"

namespace {

// Sound is not the subject here; a smaller cap keeps each run quick.
constexpr std::size_t kFuzzSoundCap = 1u << 24;

std::uint64_t Rebuild(ByteView file) {
    const RecordingReader reader(file);
    std::uint64_t checksum = reader.sound(kFuzzSoundCap).size();
    const ReadStatus status = RebuildRecording(reader, [&](const FrameHeader& header, const ScreenPicture& picture) {
        // Touch the picture's first and last bytes so its bounds are checked too.
        const ByteView bytes = picture.bytes();
        checksum += std::uint64_t(header.frameTimeMs) + bytes.front() + bytes.back();
    });
    return checksum + status.message().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    volatile std::uint64_t sink = Rebuild(input);

    if (size >= 2) {
        // The trailer is left out: no reader looks at it, and copying it would slow every run.
        static const ByteBlock head = [] {
            ByteBlock bytes = FakePlayerImage();
            AppendBytes(bytes, RecordingMarker());
            return bytes;
        }();
        static const ByteBlock sound = CompressBytes(AsBytes("RIFF", 4));
        ByteBlock file = head;
        AppendBytes(file, CompressBytes(input.subspan(2)));
        AppendBytes(file, BlockSeparator());
        AppendBytes(file, RecordingTailBytes(TailFor(1 + data[0] % 40, 1 + data[1] % 40, 0)));
        AppendBytes(file, RecordingMarker());
        AppendBytes(file, sound);
        sink = sink + Rebuild(file);
    }
    (void)sink;
    return 0;
}
