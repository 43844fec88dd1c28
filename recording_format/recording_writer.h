#pragma once
// Writes a recording from front to back, each piece in the order the file holds them:
// writeStart, then writeBlock for every flushed staging buffer, then writeEnd.
#include <functional>

#include "recording_format/recording_layout.h"

class RecordingWriter {
public:
    // Receives each write in file order; returns false when the bytes could not be written.
    using Sink = std::function<bool(ByteView)>;

    explicit RecordingWriter(Sink sink);

    // The player program, then the marker: two writes.
    bool writeStart(ByteView playerImage);
    // One CompressedBlock (already compressed) followed by its BlockSeparator, in one write.
    bool writeCompressedBlock(ByteView compressedBlock);
    // A CompressedBlock written in pieces: each piece (compressed frames, CompressPiece) as it
    // comes, then the BlockSeparator once the block is complete.
    bool writeBlockPiece(ByteView compressedPiece);
    bool writeBlockSeparator();
    // Compresses staged FrameRecords into a CompressedBlock and writes it; returns the block.
    // An empty staging area is never written (the format has no empty blocks).
    ByteBlock writeBlock(ByteView frameRecords);
    // The RecordingTail, then the marker, the compressed sound, the SoundSeparator and the
    // TrailerBlob. Two writes.
    bool writeEnd(const RecordingTail& tail, ByteView compressedSound);
    // The same with the compressed sound made by `packSound` while the file is written: it hands
    // its pieces to the sink it is given, and returns false when the sound could not be made.
    using SoundPacker = std::function<bool(const Sink&)>;
    bool writeEndPacked(const RecordingTail& tail, const SoundPacker& packSound);

    // False once any write has failed.
    bool ok() const { return ok_; }

private:
    bool write(ByteView bytes);
    Sink sink_;
    bool ok_ = true;
};

// The tail for a recording whose last frame came at `durationMs`, taken from the first 54 bytes
// of the last screen snapshot (zero when the snapshot is shorter).
RecordingTail MakeRecordingTail(std::int32_t durationMs, ByteView lastScreen);
