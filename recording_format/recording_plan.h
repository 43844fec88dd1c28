#pragma once
// Reads a recording in place, as the player plays it: where its pieces lie is found from its
// two ends (the player's image at the front; the sound, the tail and the last block separator
// at the back), and its blocks are decompressed one at a time as playback comes to them. Memory
// stays at one block and the screen, whatever the file's size.
#include <functional>
#include <string>

#include "recording_format/recording_bytes.h"
#include "recording_format/recording_reader.h"

struct RecordingPlan {
    bool isRecording = false;
    int markerPieces = 0;  // exact when the file is no recording (fewer than four pieces)
    ByteRange video;       // between the second and the third marker
    ByteRange tail;        // the last piece of the video part
    ByteRange sound;       // the SoundPart: the fourth piece up to its first SoundSeparator
    // The CompressedBlocks, each followed by its BlockSeparator: the video part before the tail.
    ByteRange blocks() const { return {video.begin, tail.begin}; }
};

// The pieces that splitting the whole file at every RecordingMarker would give, found by reading
// only the player's image (the first two markers) and the file from its end back to the third
// marker, which a well-formed video part ends with: its tail, just after a BlockSeparator (or the
// second marker). Only a file whose end is not so formed is searched whole.
RecordingPlan LocateRecording(const RecordingBytes& bytes);

// durationMs and the screen header of the tail, read from its first 4 and last 54 bytes; the
// screen size is checked.
ReadStatus ReadRecordingTail(const RecordingBytes& bytes, ByteRange tail, RecordingTail& out);

// A decompressed block's bytes, kept from one block to the next so that its pages are reused.
class BlockBuffer {
public:
    std::span<std::uint8_t> room(std::size_t size);
    ByteView bytes(std::size_t size) const { return {bytes_.get(), size}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};

struct NextBlock {
    enum class Kind { Block, End, Unreadable };
    Kind kind = Kind::End;
    std::size_t size = 0;     // decompressed bytes in the buffer
    bool passedOver = false;  // the block did not decompress (or would exceed the limit): no frame
    std::string problem;      // for Unreadable
};

// The CompressedBlocks in order, each decompressed into a buffer when asked for.
class VideoBlocks {
public:
    VideoBlocks(const RecordingBytes& bytes, ByteRange blocks) : bytes_(bytes), range_(blocks), at_(blocks.begin) {}
    NextBlock next(BlockBuffer& buffer);

private:
    const RecordingBytes& bytes_;
    ByteRange range_;
    std::int64_t at_;
};

// The decompressed WAV of the sound part, given piece by piece (at most kMaxSoundBytes in all).
ByteSource SoundSource(std::shared_ptr<const RecordingBytes> bytes, ByteRange sound);
// Whether the sound part can be played at all: not empty, and not recorded as larger than the
// limit. The message says why not.
ReadStatus CheckSoundPart(const RecordingBytes& bytes, ByteRange sound);

// Rebuilds the whole recording in order, as the player does, calling `visitor` after each frame.
ReadStatus RebuildRecording(const RecordingBytes& bytes, const FrameVisitor& visitor,
                            RebuildSummary* summary = nullptr);

