// The player's way of reading a recording: in place, from its two ends, one block at a time.
// (Every round trip and damage case of recording_format_test goes through it as well.)
#include <gtest/gtest.h>

#include <atomic>

#include "recording_format/recording_plan.h"
#include "support/recording_fixture.h"
#include "platform/compression.h"
#include "support/test_util.h"

namespace {

// Counts what is read, and can be made to look changed.
class WatchedBytes : public RecordingBytes {
public:
    // Every readAt adds the requested length to read_ before it hands the read on, so failed reads
    // are counted too. The counter is mutable because readAt is const.
    explicit WatchedBytes(ByteView bytes) : inner_(bytes) {}
    std::int64_t size() const override { return inner_.size(); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        read_ += std::int64_t(out.size());
        return inner_.readAt(offset, out);
    }
    // Once change() has been called this reports false. The second test relies on that to make the
    // next block come back Unreadable with a problem that mentions "changed".
    bool unchanged() const override { return !changed_; }
    std::int64_t read() const { return read_; }
    void change() { changed_ = true; }

private:
    MemoryRecordingBytes inner_;
    mutable std::atomic<std::int64_t> read_{0};
    bool changed_ = false;
};

// Builds one uncompressed video block: count screens from the consecutive seeds seed, seed + 1,
// and so on. Step i takes i, 0 and 100 × (i + 1) as its remaining fields, so three steps get 100,
// 200 and 300 in the last one. The frames' bytes are concatenated in order.
ByteBlock Frames(int count, int width, int height, std::uint32_t seed) {
    std::vector<ScreenStep> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back({TestScreen(width, height, seed + std::uint32_t(i)), std::int16_t(i), 0, 100 * (i + 1)});
    }
    ByteBlock block;
    for (const MadeFrame& frame : FramesFromScreens(steps)) AppendBytes(block, frame.bytes);
    return block;
}

// Turns a plan's ByteRange, which holds absolute file offsets, into a view of the file. The range
// has to lie inside file.
ByteView Slice(ByteView file, ByteRange range) {
    return file.subspan(std::size_t(range.begin), std::size_t(range.size()));
}

}  // namespace

TEST(RecordingPlan, FindsThePiecesFromTheEndsWithoutReadingTheBlocks) {
    // Three blocks of noise (they hardly compress): 3 x 6 MB of video between small ends.
    TestRecording recording;
    // The seeds 1, 11 and 21 give each of the three blocks different screens.
    for (std::uint32_t b = 0; b < 3; ++b) recording.blocks.push_back(Frames(3, 1024, 680, 10 * b + 1));
    recording.tail = TailFor(1024, 680, 1200);
    recording.wav = PseudoRandomBytes(300'000, 9);
    const ByteBlock file = WriteTestRecording(recording);
    // The read bound checked below only means something if the file is far larger than the 5 MB
    // the search may read.
    ASSERT_GT(file.size(), 15'000'000u);
    // RecordingReader splits the whole file in memory. Its pieces are the reference that the
    // located ranges must match byte for byte.
    const RecordingReader whole(file);

    WatchedBytes bytes(file);
    const RecordingPlan plan = LocateRecording(bytes);
    ASSERT_TRUE(plan.isRecording);
    // Each block is about 6 MB, so reading even one of them whole would break this 5 MB bound.
    EXPECT_LT(bytes.read(), 5'000'000) << "the search reads the player's image and the end, not the blocks";
    const ByteView tail = Slice(file, plan.tail);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.tailPiece().begin(), whole.tailPiece().end()));
    const ByteView sound = Slice(file, plan.sound);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), whole.soundPart().begin(), whole.soundPart().end()));

    // The blocks come one at a time, decompressed, each with exactly its frames.
    VideoBlocks blocks(bytes, plan.blocks());
    // One buffer is reused for every block. buffer.bytes(next.size) views only the first next.size
    // bytes, which belong to the block just read.
    BlockBuffer buffer;
    for (const ByteBlock& expected : recording.blocks) {
        const NextBlock next = blocks.next(buffer);
        ASSERT_EQ(next.kind, NextBlock::Kind::Block);
        EXPECT_FALSE(next.passedOver);
        const ByteView got = buffer.bytes(next.size);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end()));
    }
    // After the third block the next call reports End, not another Block.
    EXPECT_EQ(blocks.next(buffer).kind, NextBlock::Kind::End);

    // The sound is given piece by piece.
    const auto shared = std::make_shared<MemoryRecordingBytes>(file);
    // The same range is checked first and then streamed by SoundSource, which is given the bytes
    // as a shared_ptr.
    ASSERT_TRUE(CheckSoundPart(*shared, plan.sound).ok());
    const ByteSource source = SoundSource(shared, plan.sound);
    ByteBlock wav;
    // Pull loop: each call fills at most the 4096 bytes of piece and returns how many it wrote,
    // with 0 at the end and a negative value on failure. Only the first n bytes are kept.
    for (ByteBlock piece(4096);;) {
        const std::ptrdiff_t n = source(piece);
        ASSERT_GE(n, 0);
        if (n == 0) break;
        wav.insert(wav.end(), piece.begin(), piece.begin() + n);
    }
    EXPECT_TRUE(wav == recording.wav);
}

TEST(RecordingPlan, AFileThatChangesWhilePlayingIsUnreadableFromThen) {
    TestRecording recording;
    recording.blocks = {Frames(2, 16, 8, 1), Frames(2, 16, 8, 5)};
    recording.tail = TailFor(16, 8, 200);
    const ByteBlock file = WriteTestRecording(recording);
    WatchedBytes bytes(file);
    const RecordingPlan plan = LocateRecording(bytes);
    VideoBlocks blocks(bytes, plan.blocks());
    BlockBuffer buffer;
    EXPECT_EQ(blocks.next(buffer).kind, NextBlock::Kind::Block);
    bytes.change();
    const NextBlock next = blocks.next(buffer);
    EXPECT_EQ(next.kind, NextBlock::Kind::Unreadable);
    EXPECT_NE(next.problem.find("changed"), std::string::npos) << next.problem;

    // Cut short: the reads past the new end fail, at the latest at the second block.
    const ByteBlock cut(file.begin(), file.begin() + std::ptrdiff_t(plan.tail.begin - 10));
    MemoryRecordingBytes shorter(cut);
    VideoBlocks rest(shorter, plan.blocks());
    NextBlock last;
    for (int i = 0; i < 2 && last.kind != NextBlock::Kind::Unreadable; ++i) last = rest.next(buffer);
    EXPECT_EQ(last.kind, NextBlock::Kind::Unreadable);
}

TEST(RecordingPlan, DeclaredSizesOverTheLimitsArePassedOver) {
    // A block and a sound part whose frame headers claim more than the limits allow.
    ByteBlock forged = {0x28, 0xB5, 0x2F, 0xFD, 0xC0, 0x58};
    AppendLE<std::uint64_t>(forged, 2'000'000'000);
    for (const std::uint8_t b : {0x01, 0x00, 0x00}) forged.push_back(b);
    // The file is assembled by hand in the order the search expects from both ends: player image,
    // marker, forged block, separator, tail, marker, sound and sound separator.
    ByteBlock file = FakePlayerImage();
    AppendBytes(file, RecordingMarker());
    AppendBytes(file, forged);
    AppendBytes(file, BlockSeparator());
    AppendBytes(file, RecordingTailBytes(TailFor(8, 4, 100)));
    AppendBytes(file, RecordingMarker());
    ByteBlock bigSound = forged;
    // The sound declares one byte more than kMaxSoundBytes.
    WriteLE<std::uint64_t>(bigSound.data() + 6, kMaxSoundBytes + 1ull);
    AppendBytes(file, bigSound);
    AppendBytes(file, SoundSeparator());

    const MemoryRecordingBytes bytes(file);
    const RecordingPlan plan = LocateRecording(bytes);
    ASSERT_TRUE(plan.isRecording);
    VideoBlocks blocks(bytes, plan.blocks());
    BlockBuffer buffer;
    const NextBlock next = blocks.next(buffer);
    EXPECT_EQ(next.kind, NextBlock::Kind::Block);
    // The over-limit block still counts as a Block but is passed over. The empty room(0) shows the
    // buffer never grew for it.
    EXPECT_TRUE(next.passedOver);
    EXPECT_TRUE(buffer.room(0).empty()) << "nothing was allocated for it";
    const ReadStatus sound = CheckSoundPart(bytes, plan.sound);
    EXPECT_FALSE(sound.ok());
    EXPECT_NE(sound.message().find("limit"), std::string::npos) << sound.message();
    // An empty range, where begin equals end, is refused as well.
    EXPECT_FALSE(CheckSoundPart(bytes, {plan.sound.begin, plan.sound.begin}).ok()) << "no sound at all";

    // Within the limits, but more than the few bytes that follow the header could ever give.
    ByteBlock small = forged;
    // 100,000,000 is within the limits, but only three bytes follow the header, which cannot
    // decompress to that much. The check compares the declared size with what the input could
    // yield.
    WriteLE<std::uint64_t>(small.data() + 6, 100'000'000);
    const MemoryRecordingBytes smallBytes(small);
    EXPECT_FALSE(CheckSoundPart(smallBytes, {0, std::int64_t(small.size())}).ok());
    // 100,000 equal bytes pack into a tiny frame with a very high ratio. The bound must still let
    // such a real frame through.
    const ByteBlock packed = CompressBytes(ByteBlock(100'000, 1));
    EXPECT_TRUE(CheckSoundPart(MemoryRecordingBytes(packed), {0, std::int64_t(packed.size())}).ok())
        << "a real frame that compresses very well is within its bound";
}

TEST(RecordingPlan, OddEndsAreSearchedWholeAsASplitWould) {
    // Junk after the trailer holding another marker, and a tail longer than 58 bytes: the pieces
    // are still those the split of the whole file gives.
    TestRecording recording;
    recording.blocks = {Frames(2, 16, 8, 3)};
    recording.tail = TailFor(16, 8, 200);
    recording.wav = PseudoRandomBytes(1000, 2);
    ByteBlock file = WriteTestRecording(recording);
    // A further marker and 5000 random bytes after the trailer must not move the pieces away from
    // what the whole-file split gives.
    AppendBytes(file, RecordingMarker());
    AppendBytes(file, PseudoRandomBytes(5000, 3));
    const RecordingReader whole(file);
    const MemoryRecordingBytes bytes(file);
    const RecordingPlan plan = LocateRecording(bytes);
    ASSERT_TRUE(plan.isRecording);
    const ByteView sound = Slice(file, plan.sound);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), whole.soundPart().begin(), whole.soundPart().end()));
    const ByteView tail = Slice(file, plan.tail);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.tailPiece().begin(), whole.tailPiece().end()));

    ByteBlock longTail = FakePlayerImage();
    AppendBytes(longTail, RecordingMarker());
    AppendBytes(longTail, CompressBytes(Frames(1, 16, 8, 4)));
    AppendBytes(longTail, BlockSeparator());
    AppendBytes(longTail, PseudoRandomBytes(10, 5));
    AppendBytes(longTail, RecordingTailBytes(TailFor(16, 8, 100)));
    AppendBytes(longTail, RecordingMarker());
    const RecordingReader wholeLong(longTail);
    const MemoryRecordingBytes longBytes(longTail);
    const RecordingPlan longPlan = LocateRecording(longBytes);
    ASSERT_TRUE(longPlan.isRecording);
    // The 10 random bytes written before the tail bytes fall into the tail piece: 10 + 58 = 68.
    EXPECT_EQ(longPlan.tail.size(), 68);
    const ByteView got = Slice(longTail, longPlan.tail);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), wholeLong.tailPiece().begin(), wholeLong.tailPiece().end()));

    // Random bytes followed by 0, 1 or 2 markers are never a recording. markerPieces counts the
    // pieces the markers split the file into, which is one more than the number of markers.
    for (const int markers : {0, 1, 2}) {
        ByteBlock few = PseudoRandomBytes(100, 7);
        for (int m = 0; m < markers; ++m) AppendBytes(few, RecordingMarker());
        const RecordingPlan none = LocateRecording(MemoryRecordingBytes(few));
        EXPECT_FALSE(none.isRecording);
        EXPECT_EQ(none.markerPieces, markers + 1);
    }
}
