#pragma once
// Reads the FrameRecords of one decompressed CompressedBlock in order. Every field is read from
// inside the block: a record cut short by the block's end is reported, never read past.
#include "recording_format/recording_layout.h"

class FrameReader {
public:
    explicit FrameReader(ByteView block) : block_(block) {}

    // True once every byte of the block has been read.
    bool atEnd() const { return readPos_ >= block_.size(); }

    ReadStatus readFrameHeader(FrameHeader& header);
    // The next PixelRun's head and its bytes (a view into the block).
    ReadStatus readPixelRun(PixelRun& run, ByteView& runBytes);

private:
    ByteView block_;
    std::size_t readPos_ = 0;
};
