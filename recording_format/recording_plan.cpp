/*
 * Finds a self-playing recording's pieces in place and reads them, the way the player does.
 * LocateRecording searches for the marker from the front for the first two occurrences and from
 * the back for the third, and returns a RecordingPlan. That plan's ranges then feed
 * ReadRecordingTail, VideoBlocks, CheckSoundPart and SoundSource. RebuildRecording runs them in
 * the order they depend on: locate the pieces, read the tail to size the ScreenPicture, then
 * decompress each block into one reused BlockBuffer and apply its frames' runs. VideoBlocks keeps
 * a reference to the bytes and a cursor, so the bytes must outlive it and blocks come only in file
 * order.
 */
#include "recording_format/recording_plan.h"

#include <algorithm>
#include <vector>

#include "recording_format/frame_reader.h"
#include "platform/compression.h"

namespace {

constexpr auto kMarker = std::int64_t(kRecordingMarkerSize);
constexpr auto kTail = std::int64_t(kRecordingTailSize);
constexpr auto kSeparator = std::int64_t(kBlockSeparatorSize);

// Reads expected.size() bytes at `at` and compares them; a negative position or a failed read
// gives false rather than a match.
bool HoldsAt(const RecordingBytes& bytes, std::int64_t at, ByteView expected) {
    ByteBlock found(expected.size());
    return at >= 0 && bytes.readAt(at, found) && std::equal(found.begin(), found.end(), expected.begin());
}

}  // namespace

RecordingPlan LocateRecording(const RecordingBytes& bytes) {
    RecordingPlan plan;
    const std::int64_t size = bytes.size();
    // The first marker lies in the player's image, the second right behind it.
    const std::int64_t first = FindForward(bytes, RecordingMarker(), {0, size});
    // The second search starts past the whole first marker, so overlapping matches are not
    // counted; with no first marker there is no second either.
    const std::int64_t second = first < 0 ? -1 : FindForward(bytes, RecordingMarker(), {first + kMarker, size});
    if (second < 0) {
        // These are the piece counts a full split would give: no marker leaves 1 piece, one marker
        // leaves 2.
        plan.markerPieces = first < 0 ? 1 : 2;
        return plan;
    }
    const std::int64_t videoBegin = second + kMarker;
    // From the end back: the third marker is the one a tail ends at. Markers passed on the way
    // (after the sound, by chance) are kept: the nearest of them ends the sound's piece.
    std::vector<std::int64_t> later;  // markers after the third, nearest last
    std::int64_t third = -1;
    bool endFormed = false;
    // Walks back from the file's end, each search ending where the last found marker begins.
    // Example: with videoBegin 1000, a marker at 1058 gives tailBegin 1000, so it is the third
    // marker of a video part with no blocks.
    for (std::int64_t end = size;;) {
        const std::int64_t at = FindBackward(bytes, RecordingMarker(), {videoBegin, end});
        if (at < 0) break;
        const std::int64_t tailBegin = at - kTail;
        // Example: a marker at 5000 gives tailBegin 4942, and a BlockSeparator must fill bytes
        // 4935 to 4941 for that tail to count.
        if (tailBegin == videoBegin || (tailBegin - kSeparator >= videoBegin &&
                                        HoldsAt(bytes, tailBegin - kSeparator, BlockSeparator()))) {
            third = at;
            endFormed = true;
            break;
        }
        // A marker with no tail before it is taken to lie in the sound, so it is remembered and
        // the search goes on before it.
        later.push_back(at);
        end = at;
    }
    // Here every marker after the second is in `later`, lowest position last, so later.back() is
    // the first one after the second.
    if (!endFormed) {
        // No tail where one belongs: the whole file was searched, and the split's third marker
        // is the first one after the second.
        if (later.empty()) {
            // Only two markers were found, which gives three pieces: not a recording.
            plan.markerPieces = 3;
            return plan;
        }
        third = later.back();
        later.pop_back();
    }
    plan.isRecording = true;
    plan.markerPieces = 4;
    // The video part runs from just after the second marker to the third.
    plan.video = {videoBegin, third};
    if (endFormed) {
        plan.tail = {third - kTail, third};
    } else {
        // Without a formed tail, the tail is whatever follows the last BlockSeparator (the whole
        // video part when there is none); ReadRecordingTail rejects it if it holds fewer than 58
        // bytes.
        const std::int64_t lastSeparator = FindBackward(bytes, BlockSeparator(), plan.video);
        plan.tail = {lastSeparator < 0 ? videoBegin : lastSeparator + kSeparator, third};
    }
    // The fourth piece ends at the next marker after the third, or at the file's end when no
    // marker follows.
    const ByteRange fourth{third + kMarker, later.empty() ? size : later.back()};
    const std::int64_t soundEnd = FindForward(bytes, SoundSeparator(), fourth);
    // The sound stops at the first SoundSeparator in that piece, or takes the whole piece when
    // there is none.
    plan.sound = {fourth.begin, soundEnd < 0 ? fourth.end : soundEnd};
    return plan;
}

// Needs at least 58 bytes. A longer tail's middle bytes are ignored, since only the first 4 and
// the last 54 are read. The screen size from the header is checked here, so a recording with an
// impossible screen fails before any picture is allocated.
ReadStatus ReadRecordingTail(const RecordingBytes& bytes, ByteRange tail, RecordingTail& out) {
    if (tail.size() < kTail) {
        return ReadStatus::Error("the recording's tail holds " + std::to_string(tail.size()) + " bytes instead of " +
                                 std::to_string(kRecordingTailSize));
    }
    std::uint8_t duration[4];
    if (!bytes.readAt(tail.begin, duration) || !bytes.readAt(tail.end - std::int64_t(kScreenHeaderSize), out.screenHeader)) {
        return ReadStatus::Error("the recording's tail could not be read");
    }
    out.durationMs = ReadLE<std::int32_t>(duration);
    return CheckScreenSize(out.width(), out.height());
}

// Grows only: a request within the capacity reuses the same memory, and the span is exactly `size`
// long. The old buffer is freed and the capacity zeroed first, so a failing allocation leaves an
// empty buffer rather than a wrong capacity.
std::span<std::uint8_t> BlockBuffer::room(std::size_t size) {
    if (size > capacity_) {
        bytes_.reset();
        capacity_ = 0;
        // Not zero-filled: pages are touched only as blocks are decompressed into them.
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        capacity_ = size;
    }
    return {bytes_.get(), size};
}

// Returns End (the default kind) once the cursor reaches the range's end. Until a block has been
// delimited, the result stays Unreadable.
NextBlock VideoBlocks::next(BlockBuffer& buffer) {
    NextBlock result;
    if (at_ >= range_.end) return result;
    result.kind = NextBlock::Kind::Unreadable;
    if (!bytes_.unchanged()) {
        result.problem = "the recording's file changed while it was played";
        return result;
    }
    // The range ends with a separator, so one is always found unless reading fails.
    const std::int64_t separator = FindForward(bytes_, BlockSeparator(), {at_, range_.end});
    if (separator < 0) {
        result.problem = "the recording's file could not be read at byte " + std::to_string(at_);
        return result;
    }
    const ByteRange block{at_, separator};
    // The cursor moves past the separator before decompressing, so a block that is passed over
    // does not stop the walk.
    at_ = separator + kSeparator;
    result.kind = NextBlock::Kind::Block;

    // Room for the size the block records, if it keeps within the staging buffer's; a block
    // that records none may take all of that.
    std::uint8_t head[18];
    // Up to 18 head bytes are read; a shorter block offers what it has.
    const auto headSize = std::size_t(std::min<std::int64_t>(block.size(), sizeof head));
    if (!bytes_.readAt(block.begin, {head, headSize})) {
        result.kind = NextBlock::Kind::Unreadable;
        result.problem = "the recording's file could not be read at byte " + std::to_string(block.begin);
        return result;
    }
    const std::optional<std::uint64_t> recorded = RecordedDecompressedSize({head, headSize});
    // A recorded size above the staging limit, or above what this many compressed bytes could
    // give, passes the block over without decompressing it. Its size stays 0, so it yields no
    // frame.
    if (recorded && (*recorded > kMaxFrameBlockBytes || *recorded > MostDecompressedFrom(std::uint64_t(block.size())))) {
        result.passedOver = true;
        return result;
    }
    bool unreadable = false;
    const std::optional<std::size_t> size =
        DecompressInto(RangeSource(bytes_, block, &unreadable), buffer.room(recorded ? *recorded : kMaxFrameBlockBytes));
    if (unreadable) {
        result.kind = NextBlock::Kind::Unreadable;
        result.problem = "the recording's file could not be read in the block at byte " + std::to_string(block.begin);
        return result;
    }
    // A failed or empty decompression counts as passed over; its FrameReader then sees zero bytes
    // and no frame.
    result.size = size.value_or(0);
    result.passedOver = result.size == 0;
    return result;
}

// The stream is shared by the returned callable, so it and the file bytes it holds live as long as
// any copy of that callable. Each call gives the count of bytes read, or -1 on failure.
ByteSource SoundSource(std::shared_ptr<const RecordingBytes> bytes, ByteRange sound) {
    auto stream = std::make_shared<DecompressionStream>(RangeSource(std::move(bytes), sound), kMaxSoundBytes);
    return [stream](std::span<std::uint8_t> into) -> std::ptrdiff_t {
        const std::optional<std::size_t> n = stream->read(into);
        return n ? std::ptrdiff_t(*n) : -1;
    };
}

// A sound whose head records no size passes both size checks. The limit is checked first, so an
// oversized claim is reported against the limit.
ReadStatus CheckSoundPart(const RecordingBytes& bytes, ByteRange sound) {
    if (sound.size() <= 0) return ReadStatus::Error("the recording holds no sound");
    std::uint8_t head[18];
    const auto headSize = std::size_t(std::min<std::int64_t>(sound.size(), sizeof head));
    if (!bytes.readAt(sound.begin, {head, headSize})) return ReadStatus::Error("the sound could not be read");
    const std::optional<std::uint64_t> recorded = RecordedDecompressedSize({head, headSize});
    if (recorded && *recorded > kMaxSoundBytes) {
        return ReadStatus::Error("the sound would decompress to " + std::to_string(*recorded) +
                                 " bytes, over the limit of " + std::to_string(kMaxSoundBytes));
    }
    if (recorded && *recorded > MostDecompressedFrom(std::uint64_t(sound.size()))) {
        return ReadStatus::Error("the sound claims " + std::to_string(*recorded) + " bytes, more than its " +
                                 std::to_string(sound.size()) + " compressed bytes can hold");
    }
    return {};
}

// The summary is reset, or a local one is used when none is given. The tail must be read before
// the picture can be sized, and the picture before any run is applied.
ReadStatus RebuildRecording(const RecordingBytes& bytes, const FrameVisitor& visitor, RebuildSummary* summary) {
    RebuildSummary local;
    RebuildSummary& sum = summary ? *summary : local;
    sum = {};
    const RecordingPlan plan = LocateRecording(bytes);
    if (!plan.isRecording) {
        return ReadStatus::Error("not a recording: the marker splits the file into " +
                                 std::to_string(plan.markerPieces) + " pieces");
    }
    if (ReadStatus status = ReadRecordingTail(bytes, plan.tail, sum.tail); !status.ok()) return status;
    ScreenPicture picture(sum.tail.screenHeader, sum.tail.width(), sum.tail.height());

    VideoBlocks blocks(bytes, plan.blocks());
    BlockBuffer buffer;
    for (;;) {
        const NextBlock next = blocks.next(buffer);
        if (next.kind == NextBlock::Kind::End) break;
        if (next.kind == NextBlock::Kind::Unreadable) return ReadStatus::Error(next.problem);
        ++sum.blocks;
        if (next.passedOver) ++sum.blocksPassedOver;
        // The reader sees exactly the decompressed bytes; a passed-over block gives it none.
        FrameReader frames(buffer.bytes(next.size));
        while (!frames.atEnd()) {
            FrameHeader header;
            if (ReadStatus status = frames.readFrameHeader(header); !status.ok()) return status;
            // A negative runCount runs no iteration, so that frame has no runs.
            for (int r = 0; r < header.runCount; ++r) {
                PixelRun run;
                ByteView runBytes;
                if (ReadStatus status = frames.readPixelRun(run, runBytes); !status.ok()) return status;
                if (ReadStatus status = picture.applyRun(run, runBytes); !status.ok()) return status;
            }
            ++sum.frames;
            // The visitor runs only after all of a frame's runs are in, so it sees the screen as
            // of that frame.
            if (visitor) visitor(header, picture);
        }
    }
    return {};
}
