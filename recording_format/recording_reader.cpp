#include "recording_format/recording_reader.h"

#include "platform/compression.h"
#include "recording_format/frame_reader.h"

RecordingReader::RecordingReader(ByteView file) {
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
    if (tailPiece.size() < kRecordingTailSize) {
        return ReadStatus::Error("the recording's tail holds " + std::to_string(tailPiece.size()) +
                                 " bytes instead of " + std::to_string(kRecordingTailSize));
    }
    tail.durationMs = ReadLE<std::int32_t>(tailPiece.data());
    const ByteView header = tailPiece.last(kScreenHeaderSize);
    std::copy(header.begin(), header.end(), tail.screenHeader.begin());
    return CheckScreenSize(tail.width(), tail.height());
}

ByteBlock DecompressFrameBlock(ByteView compressedBlock) {
    return DecompressBytes(compressedBlock, kMaxFrameBlockBytes).value_or(ByteBlock{});
}

ReadStatus RebuildRecording(const RecordingReader& reader, const FrameVisitor& visitor,
                            RebuildSummary* summary) {
    RebuildSummary local;
    RebuildSummary& sum = summary ? *summary : local;
    sum = {};
    if (!reader.isRecording()) {
        return ReadStatus::Error("not a recording: the marker splits the file into " +
                                 std::to_string(reader.markerPieces()) + " pieces");
    }
    if (ReadStatus status = ReadRecordingTail(reader.tailPiece(), sum.tail); !status.ok()) return status;
    ScreenPicture picture(sum.tail.screenHeader, sum.tail.width(), sum.tail.height());

    sum.blocks = reader.blockCount();
    for (std::size_t b = 0; b < reader.blockCount(); ++b) {
        const ByteBlock block = DecompressFrameBlock(reader.videoPieces()[b]);
        if (block.empty()) ++sum.blocksPassedOver;
        FrameReader frames(block);
        while (!frames.atEnd()) {
            FrameHeader header;
            if (ReadStatus status = frames.readFrameHeader(header); !status.ok()) return status;
            for (int r = 0; r < header.runCount; ++r) {
                PixelRun run;
                ByteView runBytes;
                if (ReadStatus status = frames.readPixelRun(run, runBytes); !status.ok()) return status;
                if (ReadStatus status = picture.applyRun(run, runBytes); !status.ok()) return status;
            }
            ++sum.frames;
            if (visitor) visitor(header, picture);
        }
    }
    return {};
}
