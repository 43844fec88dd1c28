/*
 * Splits an in-memory recording at every marker and keeps views into the file. The free functions
 * wrap memory in MemoryRecordingBytes, so reading a tail and rebuilding share the streaming code
 * of the recording plan.
 */
#include "recording_format/recording_reader.h"

#include "platform/compression.h"
#include "recording_format/recording_plan.h"

RecordingReader::RecordingReader(ByteView file) : file_(file) {
    const std::vector<ByteView> pieces = SplitBytes(file, RecordingMarker());
    markerPieces_ = int(pieces.size());
    if (pieces.size() < 4) return;
    isRecording_ = true;
    soundPart_ = SplitBytes(pieces[3], SoundSeparator()).front();
    videoPieces_ = SplitBytes(pieces[2], BlockSeparator());
}

ByteBlock RecordingReader::sound(std::size_t maxBytes) const {
    if (soundPart_.empty()) return {};
    return DecompressBytes(soundPart_, maxBytes).value_or(ByteBlock{});
}

ReadStatus ReadRecordingTail(ByteView tailPiece, RecordingTail& tail) {
    // The tail piece is read as a whole range from 0, so its first 4 and last 54 bytes are taken.
    return ReadRecordingTail(MemoryRecordingBytes(tailPiece), {0, std::int64_t(tailPiece.size())}, tail);
}

ByteBlock DecompressFrameBlock(ByteView compressedBlock) {
    return DecompressBytes(compressedBlock, kMaxFrameBlockBytes).value_or(ByteBlock{});
}

ReadStatus RebuildRecording(const RecordingReader& reader, const FrameVisitor& visitor,
                            RebuildSummary* summary) {
    // Rebuilds from the whole file, finding its pieces again through LocateRecording rather than
    // using the reader's split pieces.
    return RebuildRecording(MemoryRecordingBytes(reader.file()), visitor, summary);
}
