/*
 * Encodes and decodes the format's fixed little-endian records: frame headers, pixel run heads and
 * the tail. It also provides the separators and checks the screen size. Each Store/Load pair uses
 * the same offsets, so a record read back equals the one written. The Append helpers grow a buffer
 * and then store in place.
 */
#include "recording_format/recording_layout.h"

#include <limits>

ByteView BlockSeparator() { return AsBytes("(0^_^0)", kBlockSeparatorSize); }

ByteView SoundSeparator() { return AsBytes("luYinWenJian", kSoundSeparatorSize); }

ByteView TrailerBlob() {
    // Opaque filler of the fixed size; zero bytes, so it can hold neither marker nor separator.
    static const ByteBlock blob(kTrailerBlobSize, 0);
    return blob;
}

// Frame header: pointer X at 0 and Y at 2 (16 bits each), time at 4 (32 bits), run count at 8 (16
// bits).
void StoreFrameHeader(std::uint8_t* at, const FrameHeader& header) {
    WriteLE<std::int16_t>(at + 0, header.pointerX);
    WriteLE<std::int16_t>(at + 2, header.pointerY);
    WriteLE<std::int32_t>(at + 4, header.frameTimeMs);
    WriteLE<std::int16_t>(at + 8, header.runCount);
}

FrameHeader LoadFrameHeader(const std::uint8_t* at) {
    return {ReadLE<std::int16_t>(at + 0), ReadLE<std::int16_t>(at + 2),
            ReadLE<std::int32_t>(at + 4), ReadLE<std::int16_t>(at + 8)};
}

// Run head: start at 0 (32 bits), length at 4 (16 bits).
void StorePixelRun(std::uint8_t* at, const PixelRun& run) {
    WriteLE<std::int32_t>(at + 0, run.runStart);
    WriteLE<std::int16_t>(at + 4, run.runLength);
}

PixelRun LoadPixelRun(const std::uint8_t* at) {
    return {ReadLE<std::int32_t>(at + 0), ReadLE<std::int16_t>(at + 4)};
}

void AppendFrameHeader(ByteBlock& out, const FrameHeader& header) {
    const std::size_t at = out.size();
    out.resize(at + kFrameHeaderSize);
    StoreFrameHeader(out.data() + at, header);
}

bool AppendPixelRun(ByteBlock& out, std::int32_t runStart, ByteView runBytes) {
    // The length field is a signed 16-bit value, so runs above 32,767 bytes are refused with
    // nothing appended.
    if (runBytes.size() > std::size_t(std::numeric_limits<std::int16_t>::max())) return false;
    const std::size_t at = out.size();
    out.resize(at + kPixelRunHeaderSize);
    StorePixelRun(out.data() + at, {runStart, std::int16_t(runBytes.size())});
    out.insert(out.end(), runBytes.begin(), runBytes.end());
    return true;
}

ByteBlock RecordingTailBytes(const RecordingTail& tail) {
    ByteBlock bytes;
    bytes.reserve(kRecordingTailSize);
    // The duration comes first, then the screen header bytes as given.
    AppendLE<std::int32_t>(bytes, tail.durationMs);
    bytes.insert(bytes.end(), tail.screenHeader.begin(), tail.screenHeader.end());
    return bytes;
}

ReadStatus CheckScreenSize(std::int64_t width, std::int64_t height) {
    // Negative sizes are turned away first, so the limits below only see non-negative values.
    if (width < 0 || height < 0) {
        return ReadStatus::Error("the screen header gives a negative size (" + std::to_string(width) +
                                 " x " + std::to_string(height) + ")");
    }
    if (width > kMaxScreenWidth || height > kMaxScreenHeight ||
        ScreenStride(width) * height > kMaxScreenPixelBytes) {
        return ReadStatus::Error("the screen header gives a size beyond the format's limits (" +
                                 std::to_string(width) + " x " + std::to_string(height) + ")");
    }
    return {};
}
