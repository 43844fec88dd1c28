#pragma once
// Splits a recording file the way the player does and rebuilds its screen frame by frame.
// Everything is a view into the file bytes, which must outlive the reader.
#include <functional>
#include <optional>
#include <vector>

#include "recording_format/recording_layout.h"
#include "recording_format/screen_picture.h"

class RecordingReader {
public:
    // Splits `file` at every RecordingMarker; pieces 3 and 4 are the video and the sound data
    // (further pieces, from a marker found by chance in recorded data, are ignored).
    explicit RecordingReader(ByteView file);

    // False when the marker splits the file into fewer than four pieces (the bare player, or
    // any other file).
    bool isRecording() const { return isRecording_; }
    ByteView file() const { return file_; }
    int markerPieces() const { return markerPieces_; }

    // The compressed WAV: piece 4 up to the first SoundSeparator (all of it when there is none).
    ByteView soundPart() const { return soundPart_; }
    // The video data split at the BlockSeparator: the CompressedBlocks in order, then the
    // RecordingTail as the last element.
    const std::vector<ByteView>& videoPieces() const { return videoPieces_; }
    std::size_t blockCount() const { return videoPieces_.empty() ? 0 : videoPieces_.size() - 1; }
    ByteView tailPiece() const { return videoPieces_.empty() ? ByteView{} : videoPieces_.back(); }

    // The decompressed WAV; empty when the sound part does not decompress.
    ByteBlock sound(std::size_t maxBytes = kMaxSoundBytes) const;

private:
    ByteView file_;
    bool isRecording_ = false;
    int markerPieces_ = 0;
    ByteView soundPart_;
    std::vector<ByteView> videoPieces_;
};

// Reads durationMs (the first 4 bytes) and the screen header (the last 54 bytes) of the tail
// piece, and checks the screen size. A tail shorter than 58 bytes is damage.
ReadStatus ReadRecordingTail(ByteView tailPiece, RecordingTail& tail);

// Decompresses one CompressedBlock. A block that does not decompress (or would exceed the
// staging buffer's size) holds no frame: the result is empty and the block is passed over.
ByteBlock DecompressFrameBlock(ByteView compressedBlock);

struct RebuildSummary {
    RecordingTail tail;
    std::size_t blocks = 0;            // CompressedBlocks in the file
    std::size_t blocksPassedOver = 0;  // of them, those that did not decompress
    std::size_t frames = 0;
};

// Called after each frame's runs have been applied: the picture is the screen at the frame's time.
using FrameVisitor = std::function<void(const FrameHeader& header, const ScreenPicture& picture)>;

// Rebuilds the whole recording in order, as the player does (RecordingPlan), calling `visitor`
// after each frame. Returns what was damaged (the first damage ends the rebuild), or ok.
ReadStatus RebuildRecording(const RecordingReader& reader, const FrameVisitor& visitor,
                            RebuildSummary* summary = nullptr);
