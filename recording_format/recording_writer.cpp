/*
 * Writes a recording's pieces through a sink in file order: writeStart, then the blocks, then
 * writeEnd or writeEndPacked. Every byte goes through write(), which folds each result into ok_.
 * That way one failed write stays visible in ok() after later ones succeed.
 */
#include "recording_format/recording_writer.h"

#include <algorithm>

#include "platform/compression.h"

RecordingWriter::RecordingWriter(Sink sink) : sink_(std::move(sink)) {}

bool RecordingWriter::write(ByteView bytes) {
    const bool written = sink_(bytes);
    // Sticky: once false, ok_ stays false.
    ok_ = ok_ && written;
    return written;
}

bool RecordingWriter::writeStart(ByteView playerImage) {
    // Both writes are made even when the first fails; the result reports whether both succeeded.
    const bool image = write(playerImage);
    const bool marker = write(RecordingMarker());
    return image && marker;
}

bool RecordingWriter::writeCompressedBlock(ByteView compressedBlock) {
    ByteBlock piece;
    // Block and separator go out as one write, so the sink never holds a block without its
    // separator.
    piece.reserve(compressedBlock.size() + kBlockSeparatorSize);
    AppendBytes(piece, compressedBlock);
    AppendBytes(piece, BlockSeparator());
    return write(piece);
}

bool RecordingWriter::writeBlockPiece(ByteView compressedPiece) { return write(compressedPiece); }

bool RecordingWriter::writeBlockSeparator() { return write(BlockSeparator()); }

ByteBlock RecordingWriter::writeBlock(ByteView frameRecords) {
    // An empty staging area writes nothing and returns an empty block. The write's own result is
    // dropped here, so callers learn of a failure from ok().
    if (frameRecords.empty()) return {};
    ByteBlock compressed = CompressBytes(frameRecords);
    writeCompressedBlock(compressed);
    return compressed;
}

bool RecordingWriter::writeEnd(const RecordingTail& tail, ByteView compressedSound) {
    const bool tailWritten = write(RecordingTailBytes(tail));
    ByteBlock soundPiece;
    soundPiece.reserve(kRecordingMarkerSize + compressedSound.size() + kSoundSeparatorSize +
                       kTrailerBlobSize);
    AppendBytes(soundPiece, RecordingMarker());
    AppendBytes(soundPiece, compressedSound);
    AppendBytes(soundPiece, SoundSeparator());
    AppendBytes(soundPiece, TrailerBlob());
    const bool soundWritten = write(soundPiece);
    return tailWritten && soundWritten;
}

// Every sound piece goes through write(), and packSound's own false also clears ok_. The separator
// and trailer are still written after a failed sound, so the file keeps its layout.
bool RecordingWriter::writeEndPacked(const RecordingTail& tail, const SoundPacker& packSound) {
    const bool tailWritten = write(RecordingTailBytes(tail));
    const bool markerWritten = write(RecordingMarker());
    const bool soundWritten = packSound([this](ByteView piece) { return write(piece); });
    if (!soundWritten) ok_ = false;
    ByteBlock end;
    end.reserve(kSoundSeparatorSize + kTrailerBlobSize);
    AppendBytes(end, SoundSeparator());
    AppendBytes(end, TrailerBlob());
    const bool endWritten = write(end);
    return tailWritten && markerWritten && soundWritten && endWritten;
}

RecordingTail MakeRecordingTail(std::int32_t durationMs, ByteView lastScreen) {
    RecordingTail tail;
    tail.durationMs = durationMs;
    // At most 54 bytes are copied; a shorter snapshot leaves the rest of the header zero.
    const std::size_t count = std::min(lastScreen.size(), kScreenHeaderSize);
    std::copy_n(lastScreen.begin(), count, tail.screenHeader.begin());
    return tail;
}
