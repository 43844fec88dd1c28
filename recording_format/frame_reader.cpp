/*
 * Walks one decompressed block with a single read position. Each read checks the bytes left before
 * it loads anything, and it moves the position only on success. A shortfall is reported with its
 * offset, the bytes needed and the block's size.
 */
#include "recording_format/frame_reader.h"

namespace {

std::string CutShort(const char* what, std::size_t at, std::size_t need, std::size_t blockSize) {
    return std::string(what) + " at byte " + std::to_string(at) + " needs " + std::to_string(need) +
           " bytes but the block ends after " + std::to_string(blockSize) + " bytes";
}

}  // namespace

ReadStatus FrameReader::readFrameHeader(FrameHeader& header) {
    // readPos_ only grows after such a check, so it never passes the block's size and this
    // subtraction cannot wrap.
    if (block_.size() - readPos_ < kFrameHeaderSize) {
        return ReadStatus::Error(CutShort("a frame header", readPos_, kFrameHeaderSize, block_.size()));
    }
    header = LoadFrameHeader(block_.data() + readPos_);
    readPos_ += kFrameHeaderSize;
    return {};
}

ReadStatus FrameReader::readPixelRun(PixelRun& run, ByteView& runBytes) {
    if (block_.size() - readPos_ < kPixelRunHeaderSize) {
        return ReadStatus::Error(CutShort("a pixel run", readPos_, kPixelRunHeaderSize, block_.size()));
    }
    run = LoadPixelRun(block_.data() + readPos_);
    // The length is a signed 16-bit field. A negative value would become a huge size_t in the sum
    // below.
    if (run.runLength < 0) {
        return ReadStatus::Error("a pixel run at byte " + std::to_string(readPos_) +
                                 " has a negative length (" + std::to_string(run.runLength) + ")");
    }
    const std::size_t need = kPixelRunHeaderSize + std::size_t(run.runLength);
    if (block_.size() - readPos_ < need) {
        return ReadStatus::Error(CutShort("a pixel run", readPos_, need, block_.size()));
    }
    // The run's bytes are a view into the block, so they are valid only while the block's bytes
    // are.
    runBytes = block_.subspan(readPos_ + kPixelRunHeaderSize, std::size_t(run.runLength));
    readPos_ += need;
    return {};
}
