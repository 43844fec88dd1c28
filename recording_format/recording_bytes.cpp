/*
 * Reads stretches of a recording's bytes and searches them without loading the whole. Both
 * RecordingBytes kinds check bounds before reading. RangeReader hands a range out in caller-sized
 * pieces. The two searches scan fixed-size pieces forward or backward and overlap them, so a match
 * across a piece boundary is still found.
 */
#include "recording_format/recording_bytes.h"

#include <algorithm>

namespace {

// Searches read this much at a time: a few milliseconds of reading, small beside a block.
constexpr std::int64_t kSearchPiece = 1 << 20;

struct RangeReader {
    const RecordingBytes* bytes;
    ByteRange range;
    std::int64_t at;
    bool* unreadable;

    // Returns the count read, 0 once the range is used up, or -1 when a read fails. The position
    // moves only after a read succeeds.
    std::ptrdiff_t operator()(std::span<std::uint8_t> into) {
        const std::int64_t n = std::min<std::int64_t>(std::int64_t(into.size()), range.end - at);
        if (n <= 0) return 0;
        if (!bytes->readAt(at, into.first(std::size_t(n)))) {
            if (unreadable) *unreadable = true;
            return -1;
        }
        at += n;
        return std::ptrdiff_t(n);
    }
};

}  // namespace

bool MemoryRecordingBytes::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    // The length is compared with the room left rather than added to the offset, so this test
    // cannot overflow.
    if (offset < 0 || offset > size() || std::int64_t(out.size()) > size() - offset) return false;
    std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
    return true;
}

bool FileRecordingBytes::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0 || offset > size() || std::int64_t(out.size()) > size() - offset) return false;
    return file_.readAt(offset, out);
}

ByteSource RangeSource(std::shared_ptr<const RecordingBytes> bytes, ByteRange range, bool* unreadable) {
    RangeReader reader{bytes.get(), range, range.begin, unreadable};
    // The lambda holds its own shared_ptr, so the bytes live as long as the source does. The other
    // overload keeps only a raw pointer.
    return [bytes = std::move(bytes), reader](std::span<std::uint8_t> into) mutable { return reader(into); };
}

ByteSource RangeSource(const RecordingBytes& bytes, ByteRange range, bool* unreadable) {
    return RangeReader{&bytes, range, range.begin, unreadable};
}

std::int64_t FindForward(const RecordingBytes& bytes, ByteView needle, ByteRange range) {
    const auto length = std::int64_t(needle.size());
    if (length == 0 || range.size() < length) return -1;
    ByteBlock piece;
    for (std::int64_t at = range.begin; at + length <= range.end;) {
        const std::int64_t n = std::min(kSearchPiece, range.end - at);
        piece.resize(std::size_t(n));
        if (!bytes.readAt(at, piece)) return -1;
        const std::size_t hit = FindBytes(piece, needle);
        if (hit != kNotFound) return at + std::int64_t(hit);
        if (at + n >= range.end) break;
        // With a 4-byte needle, the next piece starts 3 bytes before this one ended, so a match
        // beginning in those bytes is seen whole.
        at += n - (length - 1);  // a match may straddle two pieces
    }
    return -1;
}

std::int64_t FindBackward(const RecordingBytes& bytes, ByteView needle, ByteRange range) {
    const auto length = std::int64_t(needle.size());
    if (length == 0 || range.size() < length) return -1;
    ByteBlock piece;
    for (std::int64_t end = range.end; end - range.begin >= length;) {
        const std::int64_t from = std::max(range.begin, end - kSearchPiece);
        piece.resize(std::size_t(end - from));
        if (!bytes.readAt(from, piece)) return -1;
        const std::size_t hit = FindLastBytes(piece, needle);
        if (hit != kNotFound) return from + std::int64_t(hit);
        if (from == range.begin) break;
        // Likewise backward: the next piece ends length - 1 bytes past this one's start.
        end = from + (length - 1);
    }
    return -1;
}
