/*
 * Builds recording files with the test fixture or the writer, then reads them back with
 * RecordingReader and RebuildRecording. The round trips check that every screen is rebuilt byte
 * for byte. The writer test checks the order of the file's pieces. The damage cases check that a
 * broken file gives an error instead of reading outside its bytes. A file holds a player image and
 * a marker, then compressed frame blocks each ended by a block separator. After the blocks come a
 * tail with the duration and screen header, a marker, the compressed sound, a sound separator and
 * a trailer blob. Each frame is a 10-byte header followed by pixel runs, applied to a
 * ScreenPicture that starts black.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/compression.h"
#include "recording_format/frame_reader.h"
#include "recording_format/recording_reader.h"
#include "recording_format/recording_writer.h"
#include "recording_format/screen_picture.h"
#include "support/recording_fixture.h"

namespace {

// Copies the views one after another into a single owned block.
ByteBlock Concat(std::initializer_list<ByteView> parts) {
    ByteBlock out;
    for (ByteView part : parts) AppendBytes(out, part);
    return out;
}

// The bytes of the text, with no terminating zero.
ByteBlock Text(std::string_view text) { return ByteBlock(text.begin(), text.end()); }

// Steps on a width x height screen: coloured rectangles appearing one after another, 1.5 s apart.
std::vector<ScreenStep> RectangleSteps(int width, int height, int count) {
    std::vector<ScreenStep> steps;
    ByteBlock screen = TestScreen(width, height, 0);
    for (int i = 0; i < count; ++i) {
        // The colours change with i, so each step differs from the one before. Drawing goes onto
        // the same screen each time, so the rectangles pile up.
        FillRect(screen, (i * 7) % width, (i * 3) % height, 1 + i % width, 1 + (i + 1) % height,
                 std::uint8_t(40 * i + 1), std::uint8_t(255 - 30 * i), std::uint8_t(17 * i + 3));
        // Each step stores a copy of the screen as painted so far. The pointer is at (5i, 2i), and
        // the time is 1500 * (i + 1) ms.
        steps.push_back({screen, std::int16_t(i * 5), std::int16_t(i * 2), 1500 * (i + 1)});
    }
    return steps;
}

struct RoundTripCase {
    std::string name;
    int width;
    int height;
    std::vector<ScreenStep> steps;
    std::vector<std::size_t> framesPerBlock;  // how the frames are cut into blocks
    // Set to add a fifth marker and junk after the trailer; the file must still read as a
    // recording.
    bool extraMarkerAfterTrailer = false;
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    // No steps give no frames, no blocks and a duration of 0.
    cases.push_back({"no block", 32, 8, {}, {}});
    cases.push_back({"one block", 64, 16, RectangleSteps(64, 16, 3), {3}});
    // Six frames cut into blocks of 2, 1 and 3; the counts must add up to the number of frames, as
    // checked below.
    cases.push_back({"several blocks", 40, 12, RectangleSteps(40, 12, 6), {2, 1, 3}});
    {
        // Only the pointer moves after the first frame.
        const ByteBlock screen = TestScreen(16, 4, 7);
        // The last pointer position lies outside the 16 x 4 screen. One block of 3 holds these
        // four steps, so FramesFromScreens yields one frame fewer than steps here, and
        // frames[i].step maps each frame back to its step.
        std::vector<ScreenStep> steps = {{screen, 1, 1, 10}, {screen, 9, 2, 20}, {screen, 9, 2, 30},
                                         {screen, -3, 40, 45}};
        cases.push_back({"pointer-only frames", 16, 4, steps, {3}});
    }
    {
        // 5 pixels wide: 15 pixel bytes and 1 padding byte per row.
        std::vector<ScreenStep> steps = {{TestScreen(5, 3, 11), 0, 0, 5}, {TestScreen(5, 3, 12), 1, 1, 9}};
        // Changes column 4, the last one, in all three rows: the pixels right next to each row's
        // padding byte.
        FillRect(steps[1].screen, 4, 0, 1, 3, 1, 2, 3);
        cases.push_back({"5 x 3 screen", 5, 3, steps, {1, 1}});
    }
    {
        RoundTripCase five{"five marker pieces", 24, 6, RectangleSteps(24, 6, 4), {4}};
        five.extraMarkerAfterTrailer = true;
        cases.push_back(five);
    }
    return cases;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReaderRebuildsEveryRecordedScreen) {
    const RoundTripCase& c = GetParam();
    // Each made frame keeps its header, its bytes and the index of the step it came from.
    const std::vector<MadeFrame> frames = FramesFromScreens(c.steps);
    TestRecording recording;
    std::size_t next = 0;
    for (std::size_t count : c.framesPerBlock) {
        ByteBlock block;
        // at() throws if a case asks for more frames than were made, instead of reading past them.
        for (std::size_t i = 0; i < count; ++i) AppendBytes(block, frames.at(next++).bytes);
        recording.blocks.push_back(block);
    }
    ASSERT_EQ(next, frames.size()) << "the case must place every frame in a block";
    // The duration is the time of the last frame, or 0 when there is none.
    const std::int32_t duration = frames.empty() ? 0 : frames.back().header.frameTimeMs;
    recording.tail = TailFor(c.width, c.height, duration);
    // Not real sound; reader.sound() only has to give these bytes back unchanged.
    recording.wav = Text("RIFF....WAVEfmt pretend sound of " + c.name);
    ByteBlock file = WriteTestRecording(recording);
    if (c.extraMarkerAfterTrailer) file = Concat({file, RecordingMarker(), Text("junk after")});

    const RecordingReader reader(file);
    ASSERT_TRUE(reader.isRecording());
    // A file as written has 4 marker pieces, and the extra marker makes 5.
    EXPECT_EQ(reader.markerPieces(), c.extraMarkerAfterTrailer ? 5 : 4);
    EXPECT_EQ(reader.blockCount(), c.framesPerBlock.size());
    EXPECT_EQ(reader.sound(), recording.wav);

    std::vector<FrameHeader> seen;
    RebuildSummary summary;
    // The callback gets each frame's header and the whole picture after that frame, and compares
    // the picture with the screen of the step the frame came from.
    const ReadStatus status = RebuildRecording(
        reader,
        [&](const FrameHeader& header, const ScreenPicture& picture) {
            const std::size_t index = seen.size();
            seen.push_back(header);
            // A fatal assertion here only returns from the lambda, so later frames are still
            // delivered and checked.
            ASSERT_LT(index, frames.size());
            const ByteBlock& expected = c.steps[frames[index].step].screen;
            ASSERT_EQ(picture.bytes().size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture.bytes().begin()))
                << "screen after frame " << index;
        },
        &summary);
    ASSERT_TRUE(status.ok()) << status.message();
    ASSERT_EQ(seen.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(seen[i], frames[i].header) << "frame " << i;
    EXPECT_EQ(summary.tail.durationMs, duration);
    EXPECT_EQ(summary.tail.width(), c.width);
    EXPECT_EQ(summary.tail.height(), c.height);
    // A clean file passes over no block.
    EXPECT_EQ(summary.blocksPassedOver, 0u);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in parameter
                             // names, so every other character becomes '_'.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(RecordingFrames, PointerOnlyFramesAreTenBytesAndRowRunsAvoidPadding) {
    // The frames the round trips use hold what the format promises: a pointer-only frame is a
    // bare 10-byte header, and on a 5-pixel-wide screen no run touches a row's padding byte.
    const ByteBlock screen = TestScreen(5, 3, 21);
    const std::vector<MadeFrame> frames =
        FramesFromScreens({{screen, 0, 0, 1}, {screen, 3, 3, 2}, {TestScreen(5, 3, 22), 3, 3, 3}});
    ASSERT_EQ(frames.size(), 3u);
    // Same screen with only the pointer moved: a header alone, with no runs.
    EXPECT_EQ(frames[1].bytes.size(), kFrameHeaderSize);
    EXPECT_EQ(frames[1].header.runCount, 0);
    for (const MadeFrame& frame : {frames[0], frames[2]}) {
        FrameReader reader(frame.bytes);
        FrameHeader header;
        ASSERT_TRUE(reader.readFrameHeader(header).ok());
        // Each changed 5 x 3 screen gives one run per row, three in all.
        ASSERT_EQ(header.runCount, 3);
        for (int row = 0; row < 3; ++row) {
            PixelRun run;
            ByteView bytes;
            ASSERT_TRUE(reader.readPixelRun(run, bytes).ok());
            // Runs use byte positions counted from 1. Row r's pixels begin at 55 + 16 * r and
            // cover 15 bytes, so the padding byte at first + 15 must stay outside every run.
            const int first = 55 + 16 * row;  // row 2 starts at 71 and ends at 85
            EXPECT_GE(run.runStart, first);
            EXPECT_LE(run.runStart + run.runLength - 1, first + 14);
        }
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(RecordingWriter, WritesEachPieceInFileOrder) {
    std::vector<ByteBlock> writes;
    // The sink records each piece it is given; returning true reports a successful write.
    RecordingWriter writer([&](ByteView bytes) {
        writes.emplace_back(bytes.begin(), bytes.end());
        return true;
    });
    const ByteBlock player = FakePlayerImage();
    ByteBlock frames;
    AppendFrameHeader(frames, {1, 2, 3, 0});
    const ByteBlock sound = CompressBytes(Text("sound"));

    ASSERT_TRUE(writer.writeStart(player));
    // writeBlock returns the compressed bytes it wrote, and here it wrote none, which the count of
    // five writes below confirms.
    EXPECT_TRUE(writer.writeBlock({}).empty()) << "an empty staging area is never written";
    const ByteBlock compressed = writer.writeBlock(frames);
    const RecordingTail tail = TailFor(7, 5, 3);
    ASSERT_TRUE(writer.writeEnd(tail, sound));
    EXPECT_TRUE(writer.ok());

    // Five writes: the player image, the marker, the one block with its separator, the tail, and
    // the closing piece.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], player);
    EXPECT_EQ(writes[1], ByteBlock(RecordingMarker().begin(), RecordingMarker().end()));
    EXPECT_EQ(writes[2], Concat({compressed, Text("(0^_^0)")}));
    EXPECT_EQ(DecompressBytes(compressed), frames);
    // The tail begins with the duration as a little-endian int32, and the screen header follows at
    // offset 4.
    EXPECT_EQ(writes[3].size(), kRecordingTailSize);
    EXPECT_EQ(ReadLE<std::int32_t>(writes[3].data()), 3);
    EXPECT_TRUE(std::equal(tail.screenHeader.begin(), tail.screenHeader.end(), writes[3].begin() + 4));
    // The closing piece is a single write: marker, sound, sound separator and trailer blob.
    EXPECT_EQ(writes[4], Concat({RecordingMarker(), sound, Text("luYinWenJian"), TrailerBlob()}));
    EXPECT_EQ(TrailerBlob().size(), 596'735u);
}

TEST(RecordingWriter, RemembersAFailedWrite) {
    int calls = 0;
    // The second call to the sink fails. That call belongs to writeStart, which writes the player
    // image and then the marker.
    RecordingWriter writer([&](ByteView) { return ++calls != 2; });
    EXPECT_FALSE(writer.writeStart(FakePlayerImage()));
    EXPECT_FALSE(writer.ok());
    // writeEnd's own writes succeed, so it reports true, but ok() still reports the earlier
    // failure.
    EXPECT_TRUE(writer.writeEnd(TailFor(1, 1, 0), {}));
    EXPECT_FALSE(writer.ok()) << "one failure marks the whole file";
}

TEST(RecordingMarker, IsTheAgreedTwentyBytes) {
    const ByteBlock expected = {0x8B, 0xEC, 0x8B, 0x4D, 0x8B, 0x7D, 0x8B, 0xF7, 0x81, 0xE6,
                                0xC1, 0xEF, 0x85, 0xC9, 0xE9, 0xF3, 0x83, 0x7D, 0x86, 0xE2};
    EXPECT_EQ(ByteBlock(RecordingMarker().begin(), RecordingMarker().end()), expected);
    // The block and sound separators are plain ASCII text.
    EXPECT_EQ(ByteBlock(BlockSeparator().begin(), BlockSeparator().end()), Text("(0^_^0)"));
    EXPECT_EQ(ByteBlock(SoundSeparator().begin(), SoundSeparator().end()), Text("luYinWenJian"));
}

TEST(RecordingWriter, TailTakesTheHeaderOfTheLastScreen) {
    const ByteBlock screen = TestScreen(9, 4, 3);
    // The tail copies the snapshot's header, and width() and height() read the screen size from
    // that copy.
    const RecordingTail tail = MakeRecordingTail(1234, screen);
    EXPECT_EQ(tail.durationMs, 1234);
    EXPECT_EQ(tail.width(), 9);
    EXPECT_EQ(tail.height(), 4);
    const RecordingTail none = MakeRecordingTail(0, {});
    EXPECT_EQ(none.width(), 0) << "no snapshot gives a zero header, not a read past the bytes";
}

// ---- Damaged recordings ----

// A file put together by hand, so that any piece can be damaged: the blocks are staged frame
// bytes (compressed here), the tail any bytes.
ByteBlock AssembleFile(const std::vector<ByteBlock>& frameBlocks, ByteView tail) {
    // The pieces are laid out here directly rather than by the writer, so a test can insert broken
    // blocks or any tail bytes.
    ByteBlock file = Concat({FakePlayerImage(), RecordingMarker()});
    for (const ByteBlock& block : frameBlocks) AppendBytes(file, Concat({CompressBytes(block), BlockSeparator()}));
    AppendBytes(file, Concat({tail, RecordingMarker(), CompressBytes(Text("wav")), SoundSeparator(), TrailerBlob()}));
    return file;
}

// The header is written as given, whatever runs follow, so a case can claim more runs than it
// holds.
ByteBlock Frame(FrameHeader header, std::initializer_list<std::pair<std::int32_t, ByteBlock>> runs) {
    ByteBlock bytes;
    AppendFrameHeader(bytes, header);
    for (const auto& [start, run] : runs) AppendPixelRun(bytes, start, run);
    return bytes;
}

ByteBlock RawRun(std::int32_t start, std::int16_t length, std::size_t bytesFollowing) {
    // Writes a run header with any start and length, then exactly bytesFollowing bytes of 0x5a, so
    // the length and the data present can disagree.
    ByteBlock bytes(kPixelRunHeaderSize + bytesFollowing, 0x5a);
    StorePixelRun(bytes.data(), {start, length});
    return bytes;
}

// A valid tail for the given size, always with a duration of 100 ms.
ByteBlock TailBytes(int width, int height) { return RecordingTailBytes(TailFor(width, height, 100)); }

struct DamageCase {
    std::string name;
    ByteBlock file;
    std::string expectedText;  // part of the error message
};

std::vector<DamageCase> DamageCases() {
    // An 8 x 4 screen: stride 24, pixel positions 55 to 150.
    const ByteBlock good = Frame({0, 0, 10, 1}, {{55, ByteBlock(24, 9)}});
    std::vector<DamageCase> cases;
    // The tail is cut to 57 bytes, fewer than a whole tail needs.
    cases.push_back({"tail cut short", AssembleFile({good}, ByteView(TailBytes(8, 4)).first(57)), "tail"});
    cases.push_back({"no tail at all", AssembleFile({}, {}), "tail"});
    // The run claims 30 bytes, but only 10 follow before the block ends.
    cases.push_back({"run past the block",
                     AssembleFile({Concat({Frame({0, 0, 10, 1}, {}), RawRun(55, 30, 10)})}, TailBytes(8, 4)),
                     "block ends"});
    cases.push_back({"negative run length",
                     AssembleFile({Concat({Frame({0, 0, 10, 1}, {}), RawRun(55, -5, 10)})}, TailBytes(8, 4)),
                     "negative length"});
    // 54 is the last header byte, just before the first pixel at 55.
    cases.push_back({"run before the first pixel",
                     AssembleFile({Frame({0, 0, 10, 1}, {{54, ByteBlock(2, 1)}})}, TailBytes(8, 4)),
                     "outside the picture"});
    // 140 + 12 - 1 = 151, one past the last pixel at 150.
    cases.push_back({"run past the last pixel",
                     AssembleFile({Frame({0, 0, 10, 1}, {{140, ByteBlock(12, 1)}})}, TailBytes(8, 4)),
                     "outside the picture"});
    // The start lies far beyond the 150-byte picture.
    cases.push_back({"run far outside",
                     AssembleFile({Frame({0, 0, 10, 1}, {{0x7fffff00, ByteBlock(200, 1)}})}, TailBytes(8, 4)),
                     "outside the picture"});
    // The header counts 2 runs, but only 1 follows.
    cases.push_back({"fewer runs than counted", AssembleFile({Frame({0, 0, 10, 2}, {{55, ByteBlock(3, 1)}})}, TailBytes(8, 4)),
                     "pixel run"});
    // Five zero bytes after a good frame are too few for another 10-byte header.
    cases.push_back({"frame header cut short", AssembleFile({Concat({good, ByteBlock(5, 0)})}, TailBytes(8, 4)),
                     "frame header"});
    // A width of 10,923 or a height of 40,000 goes past a limit on its own. 10,922 x 30,000 is
    // refused for its total number of bytes.
    cases.push_back({"screen too wide", AssembleFile({good}, TailBytes(10'923, 4)), "limits"});
    cases.push_back({"screen too tall", AssembleFile({good}, TailBytes(8, 40'000)), "limits"});
    cases.push_back({"screen too many bytes", AssembleFile({good}, TailBytes(10'922, 30'000)), "limits"});
    cases.push_back({"negative screen size", AssembleFile({good}, TailBytes(-8, 4)), "negative"});
    // Neither file contains the marker, so neither is taken for a recording.
    cases.push_back({"not a recording", Text("just some file"), "not a recording"});
    cases.push_back({"the bare player", FakePlayerImage(), "not a recording"});
    return cases;
}

// Makes gtest print the case name instead of dumping the file bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, GivesAnErrorAndReadsNothingOutside) {
    // ASan guards every read: the file is copied into a block of exactly its size.
    const ByteBlock file = GetParam().file;
    const RecordingReader reader(file);
    // No callback is given; only the returned status matters here.
    const ReadStatus status = RebuildRecording(reader, {});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(GetParam().expectedText), std::string::npos) << status.message();
}

INSTANTIATE_TEST_SUITE_P(Inputs, Damaged, ::testing::ValuesIn(DamageCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

TEST(DamagedRecording, ABlockThatDoesNotDecompressIsPassedOver) {
    const std::vector<ScreenStep> steps = RectangleSteps(16, 8, 3);
    const std::vector<MadeFrame> frames = FramesFromScreens(steps);
    ASSERT_EQ(frames.size(), 3u);
    ByteBlock file = Concat({FakePlayerImage(), RecordingMarker()});
    AppendBytes(file, Concat({CompressBytes(frames[0].bytes), BlockSeparator()}));
    // A middle block that is not compressed data at all.
    AppendBytes(file, Concat({Text("no compressed data here"), BlockSeparator()}));
    // The third block holds frames 1 and 2 together. Frame 1 was made against the screen after
    // frame 0, so it still applies correctly after the skip.
    AppendBytes(file, Concat({CompressBytes(Concat({frames[1].bytes, frames[2].bytes})), BlockSeparator()}));
    AppendBytes(file, Concat({RecordingTailBytes(TailFor(16, 8, 4500)), RecordingMarker(),
                              Text("sound that is not compressed"), SoundSeparator(), TrailerBlob()}));

    const RecordingReader reader(file);
    std::vector<std::int32_t> times;
    ByteBlock last;
    RebuildSummary summary;
    const ReadStatus status = RebuildRecording(
        reader,
        [&](const FrameHeader& header, const ScreenPicture& picture) {
            times.push_back(header.frameTimeMs);
            last.assign(picture.bytes().begin(), picture.bytes().end());
        },
        &summary);
    ASSERT_TRUE(status.ok()) << status.message();
    // The bad block is counted among the three blocks but passed over, and the frames of the other
    // blocks are applied in order.
    EXPECT_EQ(summary.blocks, 3u);
    EXPECT_EQ(summary.blocksPassedOver, 1u);
    EXPECT_EQ(times, (std::vector<std::int32_t>{1500, 3000, 4500}));
    EXPECT_EQ(last, steps.back().screen);
    EXPECT_TRUE(reader.sound().empty()) << "a sound part that does not decompress plays nothing";
}

// ---- The rebuilt picture's bounds ----

struct RunBoundCase {
    std::int32_t start;
    std::int16_t length;
    bool accepted;
};

TEST(ScreenPicture, TakesRunsWithinThePixelAreaOnly) {
    // 5 x 3: stride 16, pixel area 55 to 102; 70 is the padding byte of the bottom row.
    const std::vector<RunBoundCase> cases = {
        {55, 48, true}, {102, 1, true}, {70, 1, true}, {65, 10, true}, {55, 0, true},
        {103, 1, false}, {54, 1, false}, {100, 4, false}, {0, 1, false}, {-40, 10, false},
        {55, -1, false}, {std::int32_t(0x7fffffff), 1, false},
    };
    for (const RunBoundCase& c : cases) {
        // Each case starts from a fresh black picture, so an accepted run cannot affect the next
        // case.
        ScreenPicture picture(TailFor(5, 3, 0).screenHeader, 5, 3);
        // A negative length gets an empty buffer instead of a huge size.
        const ByteBlock bytes(std::size_t(std::max<int>(c.length, 0)), 0xee);
        const ReadStatus status = picture.applyRun({c.start, c.length}, bytes);
        EXPECT_EQ(status.ok(), c.accepted) << "run at " << c.start << " of " << c.length << ": " << status.message();
        if (c.accepted && c.length > 0) {
            // The start counts from 1, so the first written byte is at index start - 1, and the
            // last at start + length - 2.
            EXPECT_EQ(picture.bytes()[std::size_t(c.start - 1)], 0xee);
            EXPECT_EQ(picture.bytes()[std::size_t(c.start + c.length - 2)], 0xee);
        }
    }
}

TEST(ScreenPicture, StartsBlackWithTheRecordedHeader) {
    const RecordingTail tail = TailFor(5, 3, 0);
    const ScreenPicture picture(tail.screenHeader, 5, 3);
    // The 54-byte header plus 3 rows at a stride of 16 gives 102 bytes.
    ASSERT_EQ(picture.bytes().size(), 54u + 16u * 3u);
    EXPECT_TRUE(std::equal(tail.screenHeader.begin(), tail.screenHeader.end(), picture.bytes().begin()));
    // All bytes after the header start at zero, padding included.
    EXPECT_TRUE(std::all_of(picture.bytes().begin() + 54, picture.bytes().end(), [](auto b) { return b == 0; }));
}

}  // namespace
