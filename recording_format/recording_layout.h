#pragma once
// The self-playing recording file: the player program, then the recorded screen and sound.
//
//   PlayerImage | RecordingMarker | VideoPart | RecordingMarker | SoundPart | SoundSeparator | TrailerBlob
//   VideoPart = (CompressedBlock BlockSeparator)* RecordingTail
//
// A CompressedBlock decompresses to whole FrameRecords lying back to back; a FrameRecord is a
// FrameHeader followed by runCount PixelRuns. Integers are little-endian and signed. Positions
// are 1-based byte positions in the PictureBytes of the whole screen (55 = first pixel byte of
// the bottom row). The file is split by plain byte search; nothing is escaped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bytes.h"

inline constexpr std::size_t kRecordingMarkerSize = 20;
inline constexpr std::size_t kBlockSeparatorSize = 7;
inline constexpr std::size_t kSoundSeparatorSize = 12;
inline constexpr std::size_t kTrailerBlobSize = 596'735;
inline constexpr std::size_t kFrameHeaderSize = 10;
inline constexpr std::size_t kPixelRunHeaderSize = 6;
inline constexpr std::size_t kScreenHeaderSize = 54;
inline constexpr std::size_t kRecordingTailSize = 4 + kScreenHeaderSize;

// The first pixel byte of a screen picture, 1-based.
inline constexpr std::int64_t kFirstPixelPosition = 55;

// Limits of the screen a recording can describe. A pixel row must fit one run (32,767 bytes);
// the height is bounded so that the rebuilt picture stays a sane amount of memory.
inline constexpr std::int64_t kMaxScreenWidth = 10'922;
inline constexpr std::int64_t kMaxScreenHeight = 32'767;
inline constexpr std::int64_t kMaxScreenPixelBytes = std::int64_t(1) << 28;  // 256 MiB

// A decompressed CompressedBlock holds at most this many bytes (the recorder's staging buffer).
inline constexpr std::size_t kMaxFrameBlockBytes = 160'000'000;
// The decompressed sound (a WAV file, whose sizes are 32-bit) is bounded well below 4 GiB.
inline constexpr std::size_t kMaxSoundBytes = 0x7fff'ffff;

// The 20 bytes that split a recording. The player's image must hold them exactly once: this
// constant, defined once in its own translation unit so that no compiler folds it into
// instructions or copies it.
ByteView RecordingMarker();
ByteView BlockSeparator();  // "(0^_^0)"
ByteView SoundSeparator();  // "luYinWenJian"
// The fixed block appended after the sound; nothing reads it back.
ByteView TrailerBlob();

struct FrameHeader {
    std::int16_t pointerX = 0;
    std::int16_t pointerY = 0;
    std::int32_t frameTimeMs = 0;
    std::int16_t runCount = 0;
    bool operator==(const FrameHeader&) const = default;
};

// The 6-byte head of a PixelRun; runLength bytes follow it.
struct PixelRun {
    std::int32_t runStart = 0;
    std::int16_t runLength = 0;
    bool operator==(const PixelRun&) const = default;
};

struct RecordingTail {
    std::int32_t durationMs = 0;
    // The BITMAPFILEHEADER and BITMAPINFOHEADER of the recorded screen.
    std::array<std::uint8_t, kScreenHeaderSize> screenHeader{};
    std::int32_t width() const { return ReadLE<std::int32_t>(screenHeader.data() + 18); }   // biWidth
    std::int32_t height() const { return ReadLE<std::int32_t>(screenHeader.data() + 22); }  // biHeight
};

// Row stride of a screen picture: 3 x width rounded up to a multiple of 4.
inline std::int64_t ScreenStride(std::int64_t width) { return (3 * width + 3) / 4 * 4; }

// Fixed-layout stores and loads. The pointers must have room for the record.
void StoreFrameHeader(std::uint8_t* at, const FrameHeader& header);
FrameHeader LoadFrameHeader(const std::uint8_t* at);
void StorePixelRun(std::uint8_t* at, const PixelRun& run);
PixelRun LoadPixelRun(const std::uint8_t* at);

// Appending forms, for building frames in ordinary byte blocks.
void AppendFrameHeader(ByteBlock& out, const FrameHeader& header);
// A PixelRun whose runLength is the number of `runBytes`; false (nothing appended) when there
// are more than 32,767 of them.
bool AppendPixelRun(ByteBlock& out, std::int32_t runStart, ByteView runBytes);
ByteBlock RecordingTailBytes(const RecordingTail& tail);

// What went wrong while reading a recording; empty when nothing did.
class ReadStatus {
public:
    ReadStatus() = default;
    static ReadStatus Error(std::string message) {
        ReadStatus status;
        status.message_ = std::move(message);
        return status;
    }
    bool ok() const { return message_.empty(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// Checks that a screen of width x height lies within the limits above.
ReadStatus CheckScreenSize(std::int64_t width, std::int64_t height);
