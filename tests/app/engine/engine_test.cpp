// The recording engine fed by scripted screens; its files are read back with the recording reader
// the player uses, and the rebuilt screens are compared with the scripted ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "app/engine/recorder_engine.h"
#include "app/engine/recorder_notifier.h"
#include "app/engine/screen_source.h"
#include "app/engine/sound_step.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "recording_format/frame_reader.h"
#include "recording_format/recording_reader.h"
#include "support/picture_fixtures.h"
#include "support/test_util.h"

namespace {

// The colour of screen pixel (x, y), y counted from the top.
using PixelFn = std::function<Bgr(int x, int y)>;

Bgr Black(int, int) { return {}; }

// A PictureBytes of w x h; `padding` fills the bytes at the end of each row.
PictureBytes Picture(int w, int h, const PixelFn& fn, std::uint8_t padding = 0) {
    PictureBytes p = MakePictureBytes(w, h);
    const int stride = (3 * w + 3) / 4 * 4;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = p.data() + 54 + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const Bgr c = fn(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
        for (int i = 3 * w; i < stride; ++i) row[i] = padding;
    }
    return p;
}

struct Step {
    int x = 0;
    int y = 0;
    int w = 0;  // the snapshot's size
    int h = 0;
    PixelFn fn = Black;
    std::uint8_t padding = 0;
    bool fails = false;  // the snapshot cannot be taken
};

// Replays the steps one per pass and raises the stop flag while the last one is taken; after
// that it keeps answering with the last step.
class ScriptedScreen : public ScreenSource {
public:
    ScriptedScreen(std::vector<Step> steps, std::atomic<int>& stop, std::function<void(int)> onSnapshot = {})
        : steps_(std::move(steps)), stop_(stop), onSnapshot_(std::move(onSnapshot)) {}
    bool pointer(int& x, int& y) override {
        x = current().x;
        y = current().y;
        return true;
    }
    bool snapshotInto(PictureBytes& out) override {
        const Step& s = current();
        ++snapshots_;
        if (onSnapshot_) onSnapshot_(snapshots_);
        if (++next_ >= steps_.size()) stop_ = 1;
        if (s.fails) return false;
        out = Picture(s.w, s.h, s.fn, s.padding);
        return true;
    }
    int snapshots() const { return snapshots_; }

private:
    const Step& current() const { return steps_[std::min(next_, steps_.size() - 1)]; }
    std::vector<Step> steps_;
    std::atomic<int>& stop_;
    std::function<void(int)> onSnapshot_;
    std::size_t next_ = 0;
    int snapshots_ = 0;
};

class EventLog {
public:
    void add(const std::string& e) { events_.push_back(e); }
    const std::vector<std::string>& events() const { return events_; }

private:
    std::vector<std::string> events_;
};

const ByteBlock kPackedSound = [] {
    ByteBlock b;
    AppendBytes(b, AsBytes("packed sound bytes", 18));
    return b;
}();

class FakeSound : public SoundStep {
public:
    explicit FakeSound(EventLog& log) : log_(log) {}
    void start() override { log_.add("sound started"); }
    void stop() override { log_.add("sound stopped"); }
    bool pack(const std::function<bool(ByteView)>& write) override {
        log_.add("sound packed");
        // In two pieces, as a long sound comes.
        const ByteView sound = kPackedSound;
        return write(sound.first(7)) && write(sound.subspan(7));
    }
    void removeScratch() override { log_.add("scratch removed"); }

private:
    EventLog& log_;
};

class FakeNotifier : public RecorderNotifier {
public:
    FakeNotifier(EventLog& log, QString path) : log_(log), path_(std::move(path)) {}
    void processingStarted() override { log_.add("processing started"); }
    void processingEnded() override {
        // By now the file is complete: it ends with the trailer.
        if (!QFileInfo(path_).isFile()) {  // a device such as /dev/full
            log_.add("processing ended");
            return;
        }
        const ByteBlock file = ReadWholeFile(path_);
        const ByteView trailer = TrailerBlob();
        const bool complete = file.size() >= trailer.size() &&
                              std::equal(trailer.begin(), trailer.end(), file.end() - trailer.size());
        log_.add(complete ? "processing ended, file complete" : "processing ended, file incomplete");
    }

private:
    EventLog& log_;
    QString path_;
};

// A stand-in for the player program: it holds the marker once, as the real one does.
ByteBlock FakePlayerImage() {
    ByteBlock image;
    AppendBytes(image, AsBytes("player code ", 12));
    AppendBytes(image, RecordingMarker());
    AppendBytes(image, AsBytes(" player data (0^_^0) luYinWenJian", 33));
    return image;
}

struct Outcome {
    RecordingResult result;
    ByteBlock file;
    std::vector<std::string> events;
    int snapshots = 0;
    PassTimes times;
};

struct Options {
    std::size_t bufferBytes = kBlockBufferBytes;
    std::size_t pieceBytes = kStagingPieceBytes;
    int readPixels = kScreenReadPixels;
    bool background = true;
    bool stopAtOnce = false;
    QString path;  // default: a file in a scratch folder
    std::function<void(int snapshot)> onSnapshot;  // called as each snapshot is taken
    std::optional<std::int32_t> soundBeganMsBefore;  // the sound began this long before the engine
};

Options WithBuffer(std::size_t bytes, bool background) {
    Options o;
    o.bufferBytes = bytes;
    o.background = background;
    return o;
}

Options StoppedAtOnce() {
    Options o;
    o.stopAtOnce = true;
    return o;
}

Options AtPath(const QString& path) {
    Options o;
    o.path = path;
    return o;
}

// Records from `screen` (which raises `stop` itself) into a scratch file, or options.path.
Outcome RecordFrom(ScreenSource& screen, std::atomic<int>& stop, int width, int height, const Options& options) {
    ScratchDir dir;
    const QString path = options.path.isEmpty() ? dir.file("录象.exe") : options.path;
    EventLog log;
    FakeSound sound(log);
    FakeNotifier notifier(log, path);
    RecorderEngine engine(screen, sound, notifier);
    const ByteBlock player = FakePlayerImage();
    RecorderSettings settings;
    settings.path = path;
    settings.playerImage = player;
    settings.width = width;
    settings.height = height;
    settings.bufferBytes = options.bufferBytes;
    settings.pieceBytes = options.pieceBytes;
    settings.readPixels = options.readPixels;
    settings.backgroundCompression = options.background;
    std::int32_t now = 1'000'000;
    settings.clock = [&now] { return now += 5; };  // frame times the same on every run
    if (options.soundBeganMsBefore) settings.startMs = now - *options.soundBeganMsBefore;
    Outcome out;
    out.result = engine.recorderThreadMain(settings, stop);
    if (out.result.ok) out.file = ReadWholeFile(path);
    out.events = log.events();
    out.times = engine.passTimes();
    if (options.path.isEmpty() && out.result.ok) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0100, 0100u) << "the finished recording is runnable";
    }
    return out;
}

Outcome Record(const std::vector<Step>& steps, int width, int height, const Options& options = Options()) {
    std::atomic<int> stop{options.stopAtOnce ? 1 : 0};
    ScriptedScreen screen(steps, stop, options.onSnapshot);
    Outcome out = RecordFrom(screen, stop, width, height, options);
    out.snapshots = screen.snapshots();
    return out;
}

struct Frame {
    FrameHeader header;
    ByteBlock picture;
};

struct Parsed {
    RebuildSummary summary;
    std::vector<Frame> frames;
    // Per block, per frame: the (runStart, runLength) of each run, read straight from the block.
    std::vector<std::vector<std::vector<std::pair<int, int>>>> blockRuns;
};

Parsed Parse(const ByteBlock& file) {
    Parsed parsed;
    RecordingReader reader(file);
    EXPECT_TRUE(reader.isRecording());
    const ReadStatus status = RebuildRecording(
        reader,
        [&](const FrameHeader& header, const ScreenPicture& picture) {
            parsed.frames.push_back({header, ByteBlock(picture.bytes().begin(), picture.bytes().end())});
        },
        &parsed.summary);
    EXPECT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(parsed.summary.blocksPassedOver, 0u);
    for (std::size_t i = 0; i < reader.blockCount(); ++i) {
        const ByteBlock block = DecompressFrameBlock(reader.videoPieces()[i]);
        EXPECT_FALSE(block.empty()) << "an empty block is never written";
        FrameReader frames(block);
        auto& runsOfBlock = parsed.blockRuns.emplace_back();
        while (!frames.atEnd()) {
            FrameHeader header;
            EXPECT_TRUE(frames.readFrameHeader(header).ok());
            auto& runs = runsOfBlock.emplace_back();
            for (int r = 0; r < header.runCount; ++r) {
                PixelRun run;
                ByteView bytes;
                const ReadStatus s = frames.readPixelRun(run, bytes);
                EXPECT_TRUE(s.ok()) << "a frame cut at the end of block " << i << ": " << s.message();
                if (!s.ok()) return parsed;
                runs.emplace_back(run.runStart, run.runLength);
            }
        }
    }
    // The pieces around the video part are exactly what was handed to the engine.
    const ByteBlock player = FakePlayerImage();
    EXPECT_TRUE(std::equal(player.begin(), player.end(), file.begin()));
    EXPECT_TRUE(std::equal(reader.soundPart().begin(), reader.soundPart().end(), kPackedSound.begin(),
                           kPackedSound.end()));
    const ByteView trailer = TrailerBlob();
    EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), file.end() - trailer.size()));
    EXPECT_EQ(file.size(), player.size() + 20 + reader.videoPieces().size() * 7 - 7 +
                               [&] {
                                   std::size_t n = 0;
                                   for (ByteView p : reader.videoPieces()) n += p.size();
                                   return n;
                               }() +
                               20 + kPackedSound.size() + 12 + trailer.size());
    return parsed;
}

// The frames the script must give: one whenever the screen (cropped or padded to the recording's
// size; unchanged when a snapshot fails) or the pointer differs from the pass before.
std::vector<Frame> ExpectedFrames(const std::vector<Step>& steps, int width, int height) {
    std::vector<Frame> frames;
    PictureBytes shown = Picture(width, height, Black);
    int px = 0, py = 0;
    for (const Step& s : steps) {
        PictureBytes now = s.fails ? shown : Picture(width, height, [&](int x, int y) {
            return x < s.w && y < s.h ? s.fn(x, y) : Bgr{};
        });
        if (now != shown || std::int16_t(s.x) != px || std::int16_t(s.y) != py) {
            frames.push_back({{std::int16_t(s.x), std::int16_t(s.y), 0, 0}, now});
        }
        shown = now;
        px = std::int16_t(s.x);
        py = std::int16_t(s.y);
    }
    // The stop: a pointer-only frame at the moment the stop is seen.
    if (!steps.empty()) frames.push_back({{std::int16_t(px), std::int16_t(py), 0, 0}, shown});
    return frames;
}

void ExpectRebuilds(const Outcome& out, const std::vector<Step>& steps, int width, int height) {
    ASSERT_TRUE(out.result.ok) << out.result.error.toStdString();
    const Parsed parsed = Parse(out.file);
    EXPECT_EQ(parsed.summary.tail.width(), width);
    EXPECT_EQ(parsed.summary.tail.height(), height);
    const std::vector<Frame> expected = ExpectedFrames(steps, width, height);
    ASSERT_EQ(parsed.frames.size(), expected.size());
    EXPECT_EQ(out.result.frames, std::int64_t(expected.size()));
    std::int32_t lastTime = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const FrameHeader& h = parsed.frames[i].header;
        EXPECT_EQ(h.pointerX, expected[i].header.pointerX);
        EXPECT_EQ(h.pointerY, expected[i].header.pointerY);
        EXPECT_GT(h.frameTimeMs, lastTime);  // the test clock moves on every reading
        lastTime = h.frameTimeMs;
        // Header bytes of the rebuilt picture come from the tail; compare the pixels and padding.
        ASSERT_EQ(parsed.frames[i].picture.size(), expected[i].picture.size());
        EXPECT_TRUE(std::equal(parsed.frames[i].picture.begin() + 54, parsed.frames[i].picture.end(),
                               expected[i].picture.begin() + 54));
    }
    EXPECT_EQ(parsed.summary.tail.durationMs, lastTime);
    EXPECT_EQ(out.result.durationMs, lastTime);
}

Bgr Pattern(int x, int y) { return {std::uint8_t(x * 7 + y), std::uint8_t(x ^ y), std::uint8_t(y * 3)}; }

PixelFn Noise(std::uint32_t seed) {
    return [seed](int x, int y) {
        std::uint32_t v = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^ (seed * 83492791u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        return Bgr{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    };
}

// A small rectangle of colour c over the pattern.
PixelFn Box(int bx, int by, int bw, int bh, Bgr c) {
    return [=](int x, int y) { return x >= bx && x < bx + bw && y >= by && y < by + bh ? c : Pattern(x, y); };
}

struct Scenario {
    const char* name;
    int width, height;
    std::vector<Step> steps;
    std::size_t bufferBytes = kBlockBufferBytes;
    std::size_t pieceBytes = kStagingPieceBytes;
};

Options For(const Scenario& s, bool background) {
    Options o = WithBuffer(s.bufferBytes, background);
    o.pieceBytes = s.pieceBytes;
    return o;
}

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> list;
    list.push_back({"pointer moves over a still screen", 16, 9,
                    {{0, 0, 16, 9, Pattern}, {5, 0, 16, 9, Pattern}, {5, 7, 16, 9, Pattern},
                     {5, 7, 16, 9, Pattern}, {-3, -40, 16, 9, Pattern}, {40000, 2, 16, 9, Pattern}}});
    list.push_back({"nothing changes for several passes", 16, 9,
                    {{1, 1, 16, 9, Pattern}, {1, 1, 16, 9, Pattern}, {1, 1, 16, 9, Pattern},
                     {1, 1, 16, 9, Box(2, 2, 3, 3, {255, 0, 0})}, {1, 1, 16, 9, Box(2, 2, 3, 3, {255, 0, 0})}}});
    list.push_back({"changes at both ends of rows and back", 13, 7,
                    {{0, 0, 13, 7, Pattern}, {0, 0, 13, 7, Box(0, 0, 1, 7, {1, 2, 3})},
                     {0, 0, 13, 7, Box(12, 3, 1, 1, {9, 9, 9})}, {0, 0, 13, 7, Pattern},
                     {0, 0, 13, 7, Black}}});
    list.push_back({"five pixels wide with noise in the row padding", 5, 3,
                    {{0, 0, 5, 3, Pattern, 0xEE}, {0, 0, 5, 3, Box(4, 1, 1, 1, {1, 1, 1}), 0x11},
                     {2, 2, 5, 3, Box(4, 1, 1, 1, {1, 1, 1}), 0x77}}});
    list.push_back({"the screen size changes while recording", 8, 6,
                    {{0, 0, 8, 6, Noise(1)}, {0, 0, 10, 4, Noise(2)}, {0, 0, 6, 8, Noise(3)},
                     {0, 0, 3, 2, Noise(3)}, {0, 0, 8, 6, Noise(4)}}});
    list.push_back({"a snapshot fails now and then", 9, 4,
                    {{0, 0, 9, 4, Pattern}, {1, 0, 9, 4, Black, 0, true}, {1, 0, 9, 4, Noise(5)},
                     {2, 0, 9, 4, Black, 0, true}, {2, 0, 9, 4, Black, 0, true}}});
    Scenario flushes{"flushes inside frames with a small buffer", 12, 10, {}, 1};
    for (int i = 0; i < 40; ++i) {
        flushes.steps.push_back({i, i % 3, 12, 10, i % 4 == 0 ? Noise(std::uint32_t(i)) : Box(i % 12, i % 10, 3, 2, {std::uint8_t(i), 0, 0})});
    }
    // Every frame handed to compression on its own, about four frames to a block: blocks made
    // of several compressed pieces, as the player reads them.
    Scenario pieces = flushes;
    pieces.name = "blocks of several pieces";
    pieces.bufferBytes = 2000;
    pieces.pieceBytes = 1;
    list.push_back(pieces);
    list.push_back(flushes);
    return list;
}

TEST(RecorderEngineTest, RebuildsEveryScriptedScreenAndPointer) {
    for (const Scenario& s : Scenarios()) {
        for (const bool background : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (background ? " (background)" : " (inline)"));
            const Outcome out = Record(s.steps, s.width, s.height, For(s, background));
            ExpectRebuilds(out, s.steps, s.width, s.height);
            EXPECT_EQ(out.events, (std::vector<std::string>{"sound stopped", "processing started", "sound packed",
                                                            "processing ended, file complete",
                                                            "scratch removed"}));
        }
    }
}

// Compressing on the helper thread must not change a single byte of the file.
TEST(RecorderEngineTest, BackgroundCompressionWritesTheSameFile) {
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        const Outcome inlineRun = Record(s.steps, s.width, s.height, For(s, false));
        const Outcome background = Record(s.steps, s.width, s.height, For(s, true));
        EXPECT_TRUE(inlineRun.file == background.file);
        EXPECT_EQ(inlineRun.result.blocks, background.result.blocks);
    }
}

TEST(RecorderEngineTest, SmallBufferFlushesKeepEveryFrameWhole) {
    const Scenario s = Scenarios().back();
    const Outcome out = Record(s.steps, s.width, s.height, WithBuffer(1, true));
    const Parsed parsed = Parse(out.file);
    // One whole frame of 12 x 10 is 10 + 10 x (6 + 36) = 430 bytes; the buffer is raised to hold
    // one with room to spare, so the 40 passes need many blocks.
    EXPECT_GT(parsed.summary.blocks, 5u);
    EXPECT_EQ(std::int64_t(parsed.summary.blocks), out.result.blocks);
    std::size_t frames = 0;
    for (const auto& block : parsed.blockRuns) {
        EXPECT_FALSE(block.empty());
        frames += block.size();
    }
    EXPECT_EQ(frames, parsed.frames.size());
}

TEST(RecorderEngineTest, FirstFrameCarriesTheNonZeroSpanOfEachRow) {
    // 6 x 4, stride 20. Top row black; row 1 one red pixel at x = 2; row 2 pixels at x = 1 and
    // x = 4 (the black pixels between them are carried too); bottom row only the blue byte of x = 0.
    const PixelFn fn = [](int x, int y) -> Bgr {
        if (y == 1 && x == 2) return {0, 0, 200};
        if (y == 2 && (x == 1 || x == 4)) return {5, 0, 0};
        if (y == 3 && x == 0) return {9, 0, 0};
        return {};
    };
    const Outcome out = Record({{0, 0, 6, 4, fn}}, 6, 4);
    const Parsed parsed = Parse(out.file);
    ASSERT_EQ(parsed.blockRuns.size(), 1u);
    ASSERT_EQ(parsed.blockRuns[0].size(), 2u);  // the frame, then the stop
    EXPECT_TRUE(parsed.blockRuns[0][1].empty());
    // Stored rows bottom-up: stored row 1 = y 3 at 55, row 2 = y 2 at 75, row 3 = y 1 at 95.
    const std::vector<std::pair<int, int>> runs = {{55, 1}, {75 + 3, 3 * 3 + 1}, {95 + 6 + 2, 1}};
    EXPECT_EQ(parsed.blockRuns[0][0], runs);
}

TEST(RecorderEngineTest, PaddingBytesAreNeverPartOfARun) {
    // W = 5: row bytes 15, stride 16; row 2 spans positions 71..85.
    const std::vector<Step> steps = {{0, 0, 5, 3, [](int, int) { return Bgr{1, 2, 3}; }, 0xFF},
                                     {0, 0, 5, 3, [](int x, int) { return x == 4 ? Bgr{9, 9, 9} : Bgr{1, 2, 3}; }, 0x00}};
    const Outcome out = Record(steps, 5, 3);
    const Parsed parsed = Parse(out.file);
    ASSERT_EQ(parsed.blockRuns.size(), 1u);
    ASSERT_EQ(parsed.blockRuns[0].size(), 3u);  // two frames, then the stop
    EXPECT_EQ(parsed.blockRuns[0][0], (std::vector<std::pair<int, int>>{{55, 15}, {71, 15}, {87, 15}}));
    EXPECT_EQ(parsed.blockRuns[0][1], (std::vector<std::pair<int, int>>{{55 + 12, 3}, {71 + 12, 3}, {87 + 12, 3}}));
}

TEST(RecorderEngineTest, AStillScreenGivesTheStopFrameAlone) {
    // An all-black screen and the pointer at (0, 0) are what the player starts from: the only
    // frame is the one at the stop, so that the recording lasts as long as its sound.
    const std::vector<Step> steps(4, Step{0, 0, 7, 5, Black});
    const Outcome out = Record(steps, 7, 5);
    ASSERT_TRUE(out.result.ok);
    RecordingReader reader(out.file);
    ASSERT_TRUE(reader.isRecording());
    EXPECT_EQ(reader.blockCount(), 1u);
    ASSERT_EQ(reader.tailPiece().size(), 58u);
    RecordingTail tail;
    ASSERT_TRUE(ReadRecordingTail(reader.tailPiece(), tail).ok());
    // The test clock moves 5 ms per reading: read at the start and at the stop.
    EXPECT_EQ(tail.durationMs, 5);
    EXPECT_EQ(tail.width(), 7);
    EXPECT_EQ(tail.height(), 5);
    EXPECT_EQ(out.result.frames, 1);
    const Parsed parsed = Parse(out.file);
    ASSERT_EQ(parsed.blockRuns.size(), 1u);
    EXPECT_EQ(parsed.blockRuns[0], (std::vector<std::vector<std::pair<int, int>>>{{}}));
}

TEST(RecorderEngineTest, FrameTimesCountFromTheMomentTheSoundBegan) {
    // The file took 400 ms to begin after the sound had started: every frame, and the length,
    // are that much later than when counted from the first pass, so picture and sound agree.
    const std::vector<Step> steps = {{0, 0, 7, 5, Pattern}, {2, 1, 7, 5, Pattern}, {2, 1, 7, 5, Black}};
    Options fromSound;
    fromSound.soundBeganMsBefore = 400;
    const Outcome counted = Record(steps, 7, 5);
    const Outcome late = Record(steps, 7, 5, fromSound);
    ASSERT_TRUE(counted.result.ok);
    ASSERT_TRUE(late.result.ok);
    const Parsed a = Parse(counted.file);
    const Parsed b = Parse(late.file);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    ASSERT_FALSE(a.frames.empty());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_EQ(b.frames[i].header.frameTimeMs, a.frames[i].header.frameTimeMs + 400) << "frame " << i;
        EXPECT_EQ(b.frames[i].picture, a.frames[i].picture) << "frame " << i;
    }
    EXPECT_EQ(late.result.durationMs, counted.result.durationMs + 400);
}

TEST(RecorderEngineTest, AStopBeforeTheFirstPassStillWritesTheScreenHeader) {
    const Outcome out = Record({{3, 3, 11, 6, Pattern}}, 11, 6, StoppedAtOnce());
    ASSERT_TRUE(out.result.ok);
    // The header is that of the recording's size, as every fitted snapshot's is: no snapshot
    // is taken for it.
    EXPECT_EQ(out.snapshots, 0);
    RecordingReader reader(out.file);
    ASSERT_TRUE(reader.isRecording());
    EXPECT_EQ(reader.blockCount(), 0u);
    RecordingTail tail;
    ASSERT_TRUE(ReadRecordingTail(reader.tailPiece(), tail).ok());
    const PictureBytes expected = Picture(11, 6, Pattern);
    EXPECT_TRUE(std::equal(tail.screenHeader.begin(), tail.screenHeader.end(), expected.begin()));
    EXPECT_EQ(tail.durationMs, 0);
    EXPECT_EQ(out.events, (std::vector<std::string>{"sound stopped", "processing started", "sound packed",
                                                    "processing ended, file complete", "scratch removed"}));
}

TEST(RecorderEngineTest, ScreenUnreadableAtTheStopStillGivesAValidHeader) {
    const Outcome out = Record({{3, 3, 11, 6, Black, 0, true}}, 11, 6, StoppedAtOnce());
    ASSERT_TRUE(out.result.ok);
    RecordingReader reader(out.file);
    RecordingTail tail;
    ASSERT_TRUE(ReadRecordingTail(reader.tailPiece(), tail).ok());
    EXPECT_EQ(tail.width(), 11);
    EXPECT_EQ(tail.height(), 6);
    const PictureBytes blank = MakePictureBytes(11, 6);
    EXPECT_TRUE(std::equal(tail.screenHeader.begin(), tail.screenHeader.end(), blank.begin()));
}

TEST(RecorderEngineTest, TheSizeComesFromTheScreenWhenNoneIsGiven) {
    const std::vector<Step> steps = {{0, 0, 10, 3, Pattern}, {0, 0, 10, 3, Noise(9)}};
    const Outcome out = Record(steps, 0, 0);
    std::vector<Step> replay = steps;
    replay.erase(replay.begin());  // the first snapshot only measured the screen
    ExpectRebuilds(out, replay, 10, 3);
}

TEST(RecorderEngineTest, AFileThatCannotBeWrittenIsReported) {
    ScratchDir dir;
    struct Case {
        const char* name;
        QString path;
    };
    std::vector<Case> cases = {
        {"missing folder", dir.file("no such folder/录象.exe")},
        {"a folder of that name", dir.path()},
        {"disk full", "/dev/full"},
    };
    if (::geteuid() != 0) {  // root writes anywhere
        QDir().mkdir(dir.file("locked"));
        QFile::setPermissions(dir.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        cases.push_back({"no permission", dir.file("locked/录象.exe")});
    }
    const std::vector<Step> steps = {{0, 0, 8, 8, Noise(1)}, {1, 1, 8, 8, Noise(2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Record(steps, 8, 8, AtPath(c.path));
        EXPECT_FALSE(out.result.ok);
        EXPECT_TRUE(out.result.error.contains(c.path)) << out.result.error.toStdString();
        // The sound is stopped and its scratch file removed in every case.
        ASSERT_FALSE(out.events.empty());
        EXPECT_EQ(out.events.front(), "sound stopped");
        EXPECT_EQ(out.events.back(), "scratch removed");
    }
    EXPECT_FALSE(QFile::exists(dir.file("no such folder")));
}

// A write that fails while the recording runs (here: the disk fills up at the first block) ends
// the recording at once, not at the stop: nothing more could be kept. The user is told why, and
// the file, which cannot be completed, is removed.
TEST(RecorderEngineTest, AWriteFailureEndsTheRecordingAndRemovesTheFile) {
    std::vector<Step> steps;
    for (int i = 0; i < 200; ++i) steps.push_back({i, i, 40, 30, Noise(std::uint32_t(i + 1))});
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "inline");
        ScratchDir dir;
        const QString path = dir.file("录象.exe");
        Options options = WithBuffer(1, background);  // a block after every frame
        options.path = path;
        Outcome out;
        {
            const FileSizeLimit limit(FakePlayerImage().size() + 20 + 100);
            out = Record(steps, 40, 30, options);
        }
        EXPECT_FALSE(out.result.ok);
        EXPECT_TRUE(out.result.error.contains(path)) << out.result.error.toStdString();
        EXPECT_TRUE(out.result.error.contains(QStringLiteral("磁盘空间不足"))) << out.result.error.toStdString();
        EXPECT_LE(out.snapshots, 4) << "the recording went on after the write failed";
        EXPECT_FALSE(QFile::exists(path)) << "the unusable file was left behind";
        ASSERT_FALSE(out.events.empty());
        EXPECT_EQ(out.events.back(), "scratch removed");
    }
}

// The recordings folder removed while the recording runs: the file cannot be kept, and the user
// is told so.
TEST(RecorderEngineTest, AFolderRemovedDuringTheRecordingIsReported) {
    ScratchDir dir;
    const QString folder = dir.file("录象文件");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/录象.exe";
    Options options = AtPath(path);
    options.onSnapshot = [&folder](int snapshot) {
        if (snapshot == 2) QDir(folder).removeRecursively();
    };
    const std::vector<Step> steps = {{0, 0, 8, 8, Noise(1)}, {1, 1, 8, 8, Noise(2)}, {2, 2, 8, 8, Noise(3)}};
    const Outcome out = Record(steps, 8, 8, options);
    EXPECT_FALSE(out.result.ok);
    EXPECT_TRUE(out.result.error.contains(path)) << out.result.error.toStdString();
    EXPECT_TRUE(out.result.error.contains(QStringLiteral("文件夹已不存在"))) << out.result.error.toStdString();
}

TEST(RecorderEngineTest, PassTimesAddUp) {
    const Scenario s = Scenarios().back();
    const Outcome out = Record(s.steps, s.width, s.height, WithBuffer(1, true));
    EXPECT_EQ(out.times.passes, std::int64_t(s.steps.size()));
    EXPECT_EQ(out.times.flushes + 1, out.result.blocks);  // the last block is written at the end
    EXPECT_GT(out.times.snapshotNs, 0);
    EXPECT_GT(out.times.compareNs, 0);
    EXPECT_GT(out.times.copyNs, 0);
}

// --- Passes that follow change reports ------------------------------------------------------

// One turn of a screen that reports its changes: the screen becomes `fn`, the pointer moves to
// (x, y), and `reports` are what the server says was drawn (perhaps less than what changed).
struct Turn {
    PixelFn fn;
    std::vector<ScreenChange> reports;
    int x = 0;
    int y = 0;
};

ScreenChange Rows(int top, int bottom, int width) { return {0, top, width, bottom, UptimeMs()}; }

// Replays the turns, one per wait for reports; a turn whose reports are empty waits as the
// platform does. After the last turn it stays still until `until` says the recording has seen
// enough, then raises the stop flag.
class ReportingScreen : public ScreenSource {
public:
    ReportingScreen(int width, int height, std::vector<Turn> turns, std::atomic<int>& stop)
        : width_(width), height_(height), turns_(std::move(turns)), stop_(stop),
          screen_(Picture(width, height, Black)), rowsRead_(std::size_t(height), 0) {}

    std::function<bool(const ReportingScreen&)> until = [](const ReportingScreen&) { return true; };
    // Areas read before reading fails, as it does on a screen of another size.
    int readableAreas = std::numeric_limits<int>::max();

    bool pointer(int& x, int& y) override {
        x = x_;
        y = y_;
        return true;
    }
    bool snapshotInto(PictureBytes& out) override {
        ++snapshots_;
        out = screen_;
        return true;
    }
    bool watchChanges(bool on) override {
        watching_ = on;
        return true;
    }
    void waitForChanges(int timeoutUs, std::vector<ScreenChange>& changes) override {
        EXPECT_TRUE(watching_);
        if (next_ < turns_.size()) {
            const Turn& turn = turns_[next_++];
            screen_ = Picture(width_, height_, turn.fn);
            x_ = turn.x;
            y_ = turn.y;
            for (ScreenChange c : turn.reports) {
                c.timeMs = UptimeMs();
                changes.push_back(c);
            }
            if (!turn.reports.empty()) return;
        } else if (until(*this)) {
            stop_ = 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(timeoutUs));
    }
    bool readArea(int width, int height, int left, int top, int right, int bottom, const ScreenRowSink& sink) override {
        EXPECT_EQ(width, width_);
        EXPECT_EQ(height, height_);
        EXPECT_LT(top, bottom);
        EXPECT_LT(left, right);
        EXPECT_TRUE(left >= 0 && right <= width_ && top >= 0 && bottom <= height_);
        if (readableAreas <= 0 || width != width_ || height != height_) return false;
        --readableAreas;
        largestArea_ = std::max<std::int64_t>(largestArea_, std::int64_t(right - left) * (bottom - top));
        const std::size_t stride = std::size_t(PictureStride(width_));
        for (int row = top; row < bottom; ++row) {
            const std::size_t at = 54 + std::size_t(height_ - 1 - row) * stride + 3 * std::size_t(left);
            // A copy that lives only during the call, as the platform's row does.
            const std::vector<std::uint8_t> pixels(screen_.begin() + std::ptrdiff_t(at),
                                                   screen_.begin() + std::ptrdiff_t(at + 3 * std::size_t(right - left)));
            sink(row, pixels.data());
            ++rowsRead_[std::size_t(row)];
            pixelsRead_ += right - left;
        }
        return true;
    }

    bool scriptDone() const { return next_ >= turns_.size(); }
    const PictureBytes& screen() const { return screen_; }
    const std::vector<int>& rowsRead() const { return rowsRead_; }
    std::int64_t pixelsRead() const { return pixelsRead_; }
    std::int64_t largestArea() const { return largestArea_; }
    int snapshots() const { return snapshots_; }

private:
    int width_;
    int height_;
    std::vector<Turn> turns_;
    std::atomic<int>& stop_;
    PictureBytes screen_;
    std::vector<int> rowsRead_;
    std::int64_t pixelsRead_ = 0;
    std::int64_t largestArea_ = 0;
    std::size_t next_ = 0;
    int x_ = 0;
    int y_ = 0;
    int snapshots_ = 0;
    bool watching_ = false;
};

// The pictures of the frames that carry runs.
std::vector<ByteBlock> PicturesWithRuns(const Parsed& parsed) {
    std::vector<ByteBlock> pictures;
    for (const Frame& f : parsed.frames) {
        if (f.header.runCount > 0) pictures.push_back(f.picture);
    }
    return pictures;
}

bool SamePixels(const ByteBlock& a, const PictureBytes& b) {
    return a.size() == b.size() && std::equal(a.begin() + 54, a.end(), b.begin() + 54);
}

TEST(RecorderEngineChangeReportsTest, ReadsOnlyTheReportedRowsAndRecordsEveryChange) {
    constexpr int kW = 40;
    constexpr int kH = 30;
    // A box that moves from row to row, each move reported exactly (where it was and where it
    // is), a quiet turn after each; the pointer moves too.
    std::vector<Turn> turns;
    std::vector<PictureBytes> pictures = {Picture(kW, kH, Pattern)};
    turns.push_back({Pattern, {}, 1, 1});
    for (int i = 0; i < 6; ++i) {
        const int top = 3 + i * 4;
        const PixelFn fn = Box(5 + i, top, 6, 2, {std::uint8_t(40 * i), 9, 200});
        std::vector<ScreenChange> reports = {{5 + i, top, 11 + i, top + 2, 0}};
        if (i > 0) reports.push_back({4 + i, top - 4, 10 + i, top - 2, 0});
        turns.push_back({fn, reports, 2 + i, 3});
        turns.push_back({fn, {}, 2 + i, 3});  // quiet: the burst is over
        pictures.push_back(Picture(kW, kH, fn));
    }
    std::atomic<int> stop{0};
    ReportingScreen screen(kW, kH, turns, stop);
    screen.until = [](const ReportingScreen& s) { return s.scriptDone(); };
    const Outcome out = RecordFrom(screen, stop, kW, kH, Options());
    ASSERT_TRUE(out.result.ok);
    EXPECT_TRUE(out.times.changeReports);
    EXPECT_EQ(screen.snapshots(), 0) << "rows were read, never the whole screen";
    const Parsed parsed = Parse(out.file);
    // The first pass reads every row (from a black screen); after that only reported rows, and
    // the rows the safety net is due to compare.
    std::int64_t beyondReports = 0;
    for (int row = 0; row < kH; ++row) {
        const bool reported = row >= 3 && row < 3 + 6 * 4 && (row - 3) % 4 < 2;
        const int reports = !reported ? 0 : row < 3 + 5 * 4 ? 2 : 1;  // the box came, and went
        beyondReports += screen.rowsRead()[std::size_t(row)] - 1 - reports;
    }
    EXPECT_EQ(beyondReports, out.times.sweepRows);
    // Reported rows are read in the reported columns only (their band's, when rows of a band
    // name different ones), not whole.
    std::int64_t rowsRead = 0;
    for (int n : screen.rowsRead()) rowsRead += n;
    EXPECT_EQ(screen.pixelsRead(), out.times.pixelsRead);
    EXPECT_LT(screen.pixelsRead(), std::int64_t(kW) * rowsRead);
    // Every picture was recorded, in order, each once.
    const std::vector<ByteBlock> recorded = PicturesWithRuns(parsed);
    ASSERT_EQ(recorded.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(SamePixels(recorded[i], pictures[i])) << i;
    EXPECT_EQ(parsed.frames.back().header.pointerX, 7);
    EXPECT_EQ(parsed.frames.back().header.pointerY, 3);
}

TEST(RecorderEngineChangeReportsTest, APicturePaintedInSlicesIsRecordedOnceWhole) {
    constexpr int kW = 24;
    constexpr int kH = 32;
    constexpr int kSlice = 4;
    // Two pictures painted over the whole screen back to back in equal slices, top to bottom,
    // one slice per turn, then a window's area (not the whole height) painted the same way.
    const PixelFn pictures[] = {Noise(1), Noise(2), Noise(3)};
    std::vector<Turn> turns = {{Pattern, {}}};
    std::vector<PictureBytes> expected = {Picture(kW, kH, Pattern)};
    PixelFn shown = Pattern;
    const auto paint = [&](const PixelFn& next, int top, int bottom) {
        for (int sliceTop = top; sliceTop < bottom; sliceTop += kSlice) {
            const int sliceBottom = sliceTop + kSlice;
            const PixelFn before = shown;
            shown = [=](int x, int y) { return y < sliceBottom && y >= top ? next(x, y) : before(x, y); };
            turns.push_back({shown, {Rows(sliceTop, sliceBottom, kW)}});
        }
        expected.push_back(Picture(kW, kH, shown));
    };
    paint(pictures[0], 0, kH);
    paint(pictures[1], 0, kH);
    turns.push_back({shown, {}});
    paint(pictures[2], 8, 24);
    // Quiet turns: a burst of slices is read once no slice has come for a while.
    for (int i = 0; i < 20; ++i) turns.push_back({shown, {}});
    std::atomic<int> stop{0};
    ReportingScreen screen(kW, kH, turns, stop);
    screen.until = [](const ReportingScreen& s) { return s.scriptDone(); };
    const Outcome out = RecordFrom(screen, stop, kW, kH, Options());
    ASSERT_TRUE(out.result.ok);
    const std::vector<ByteBlock> recorded = PicturesWithRuns(Parse(out.file));
    ASSERT_EQ(recorded.size(), expected.size()) << "no picture half-painted";
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SamePixels(recorded[i], expected[i])) << i;
}

TEST(RecorderEngineChangeReportsTest, TheSafetyNetFindsAChangeNoReportNamed) {
    // Wide enough that the safety net compares 16 rows at a time, a sweep in three steps.
    constexpr int kW = 8100;
    constexpr int kH = 48;
    const PixelFn changed = Box(3, 40, 4, 3, {1, 2, 3});
    // Drawn, but the report names other rows; a row elsewhere changes without any report.
    const std::vector<Turn> turns = {
        {Pattern, {}}, {changed, {Rows(0, 2, kW)}}, {changed, {}}};
    std::atomic<int> stop{0};
    ReportingScreen screen(kW, kH, turns, stop);
    // Until every row has been read at least three times: the first read and two of the safety
    // net's (a change it finds counts as missed once a whole sweep has passed without a report).
    screen.until = [](const ReportingScreen& s) {
        return s.scriptDone() && std::all_of(s.rowsRead().begin(), s.rowsRead().end(), [](int n) { return n >= 3; });
    };
    const Outcome out = RecordFrom(screen, stop, kW, kH, Options());
    ASSERT_TRUE(out.result.ok);
    EXPECT_EQ(out.times.sweepFinds, 3) << "the three rows of the box";
    const Parsed parsed = Parse(out.file);
    EXPECT_TRUE(SamePixels(parsed.frames.back().picture, Picture(kW, kH, changed)));
}

TEST(RecorderEngineChangeReportsTest, RowsThatCannotBeReadGiveAWholeSnapshot) {
    constexpr int kW = 10;
    constexpr int kH = 6;
    const std::vector<Turn> turns = {{Pattern, {}}, {Noise(4), {Rows(0, kH, kW)}}, {Noise(4), {}}};
    std::atomic<int> stop{0};
    ReportingScreen screen(kW, kH, turns, stop);
    screen.readableAreas = 0;
    screen.until = [](const ReportingScreen& s) { return s.scriptDone(); };
    const Outcome out = RecordFrom(screen, stop, kW, kH, Options());
    ASSERT_TRUE(out.result.ok);
    EXPECT_GT(screen.snapshots(), 0);
    const Parsed parsed = Parse(out.file);
    EXPECT_TRUE(SamePixels(parsed.frames.back().picture, Picture(kW, kH, Noise(4))));
}

// The whole screen changes at every turn, and reads may hold fewer pixels than it has.
std::vector<Turn> WholeScreenChanges(int width, int height, std::vector<PictureBytes>& pictures) {
    std::vector<Turn> turns = {{Pattern, {}}};
    pictures = {Picture(width, height, Pattern)};
    for (std::uint32_t i = 1; i <= 4; ++i) {
        turns.push_back({Noise(10 + i), {Rows(0, height, width)}});
        turns.push_back({Noise(10 + i), {}});
        pictures.push_back(Picture(width, height, Noise(10 + i)));
    }
    return turns;
}

TEST(RecorderEngineChangeReportsTest, LargeAreasAreReadInSlicesOfWholeRows) {
    constexpr int kW = 16;
    constexpr int kH = 20;
    const struct {
        int readPixels;
        std::int64_t largest;  // pixels of the largest read
    } cases[] = {{kW * kH, kW * kH}, {kW * 3, kW * 3}, {kW * 3 + 5, kW * 3}, {7, kW}, {kW * kH * 4, kW * kH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readPixels);
        std::vector<PictureBytes> pictures;
        std::atomic<int> stop{0};
        ReportingScreen screen(kW, kH, WholeScreenChanges(kW, kH, pictures), stop);
        screen.until = [](const ReportingScreen& s) { return s.scriptDone(); };
        Options options;
        options.readPixels = c.readPixels;
        const Outcome out = RecordFrom(screen, stop, kW, kH, options);
        ASSERT_TRUE(out.result.ok);
        EXPECT_EQ(screen.snapshots(), 0);
        EXPECT_EQ(screen.largestArea(), c.largest);
        const std::vector<ByteBlock> recorded = PicturesWithRuns(Parse(out.file));
        ASSERT_EQ(recorded.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(SamePixels(recorded[i], pictures[i])) << i;
    }
}

TEST(RecorderEngineChangeReportsTest, AReadFailingHalfwayKeepsTheRowsReadAndTakesTheRestWhole) {
    constexpr int kW = 12;
    constexpr int kH = 10;
    // Slices of 3 rows: the first pass takes 4 reads, the second fails at its third.
    for (const int readable : {1, 4 + 2}) {
        SCOPED_TRACE(readable);
        std::vector<PictureBytes> pictures;
        std::atomic<int> stop{0};
        ReportingScreen screen(kW, kH, WholeScreenChanges(kW, kH, pictures), stop);
        screen.readableAreas = readable;
        screen.until = [](const ReportingScreen& s) { return s.scriptDone(); };
        Options options;
        options.readPixels = kW * 3;
        const Outcome out = RecordFrom(screen, stop, kW, kH, options);
        ASSERT_TRUE(out.result.ok);
        EXPECT_GT(screen.snapshots(), 0);
        // Every picture recorded whole, and the rows read before the failure are not lost.
        const std::vector<ByteBlock> recorded = PicturesWithRuns(Parse(out.file));
        ASSERT_EQ(recorded.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(SamePixels(recorded[i], pictures[i])) << i;
    }
}

}  // namespace
