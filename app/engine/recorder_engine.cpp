#include "app/engine/recorder_engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>

#include "app/engine/block_flusher.h"
#include "app/engine/picture_fit.h"
#include "app/engine/recorder_notifier.h"
#include "app/engine/row_difference.h"
#include "app/engine/screen_source.h"
#include "app/engine/sound_step.h"
#include "platform/clock.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/program.h"
#include "recording_format/recording_layout.h"
#include "recording_format/recording_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NsSince(Clock::time_point& mark) {
    const auto now = Clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count();
    mark = now;
    return ns;
}

// Room the flush test keeps free beyond a run's bytes (its 6-byte head and the next header slot).
constexpr std::size_t kRunSlack = 16;

// Passes that follow the screen's change reports. A turn waits for reports at most kTurn, so the
// pointer is read that often; kIdleTurn where a pointer move ends the wait by itself (it still
// bounds the delay for moves no device makes, such as a program warping the pointer). Reports
// that come in a burst are read together once the burst is over: no report for kQuiet, or
// kSliceQuiet while a picture is being painted in equal slices one below the other (a video
// player painting a frame), so that such a picture is recorded whole; but never later than
// kLongestBurst after the burst began.
constexpr auto kTurn = std::chrono::microseconds(2000);
constexpr auto kIdleTurn = std::chrono::milliseconds(20);
constexpr auto kQuiet = std::chrono::microseconds(1000);
constexpr auto kSliceQuiet = std::chrono::milliseconds(15);
constexpr auto kLongestBurst = std::chrono::milliseconds(50);
// Reports can miss changes (windows drawn by a GPU): the whole screen is compared too, a slice
// of rows every kSweepStep. A slice holds kSweepPixels, so that the safety net costs the same on
// every screen: 1920x1080 is swept whole once a second, 3840x2160 once in four.
constexpr auto kSweepStep = std::chrono::microseconds(62500);
constexpr int kSweepPixels = 1920 * 1080 / 16;
// Marks of screen rows to read in a change pass.
constexpr std::uint8_t kReported = 1;
constexpr std::uint8_t kSwept = 2;

// Staging may run ahead of compression by a few pieces, enough for a burst of full-screen
// frames while the workers catch up; more would only hold memory (each is a piece and a frame).
int MaxStagingBuffers() { return std::min(CompressionQueue::workers() + 1, 6); }

// The largest screen a recording holds: a row must fit one run, and one whole frame must fit one
// block as the player reads it.
int MaxRecordedHeight(int width) {
    const std::int64_t perRow = std::int64_t(kPixelRunHeaderSize) + 3 * std::int64_t(width);
    const std::int64_t byBlock =
        (std::int64_t(kMaxFrameBlockBytes) - std::int64_t(kFrameHeaderSize + kRunSlack)) / perRow;
    return int(std::min<std::int64_t>({kMaxScreenHeight, byBlock,
                                       kMaxScreenPixelBytes / ScreenStride(width)}));
}

std::size_t MaxFrameBytes(int width, int height) {
    return kFrameHeaderSize + std::size_t(height) * (kPixelRunHeaderSize + 3 * std::size_t(width));
}

QString WriteError(const QString& path, FileFault fault) {
    QString message = QStringLiteral("无法写入录象文件：%1").arg(path);
    switch (fault) {
    case FileFault::FolderGone:
        return message + QStringLiteral("\n录象文件夹已不存在，录象未能保存。");
    case FileFault::None:
        return message;
    default:
        return message + QStringLiteral("\n原因：%1。未完成的录象文件已删除。").arg(FileFaultText(fault));
    }
}

}  // namespace

struct RecorderEngine::Recording {
    const RecorderSettings& settings;
    const std::atomic<int>& stopRequested;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;

    OutputFile file;
    RecordingWriter writer;
    std::unique_ptr<BlockFlusher> flusher;

    std::size_t blockLimit = 0;   // decompressed bytes of one block at most
    std::size_t pieceTarget = 0;  // a buffer is handed over once its complete frames reach this
    std::size_t capacity = 0;     // of each buffer: a piece and one whole frame beyond it
    std::size_t blockBytes = 0;   // of the block being written, handed over already
    std::uint8_t* buffer = nullptr;  // bufferStart
    std::size_t frameStart = 0;  // offsets from bufferStart
    std::size_t writePos = 0;

    // Change-driven passes.
    bool watching = false;
    std::vector<std::uint8_t> marks;  // per screen row, counted from the top
    std::vector<ColumnRange> columns;  // of each marked row, the columns to read
    // Rows the safety net found changed without a report; a report that comes a moment later
    // explains them (the read came between the drawing and its report).
    std::vector<std::uint8_t> unexplained;
    int reportedRows = 0;
    bool burst = false;               // reported rows wait to be read
    bool slices = false;              // the last report continued a picture painted in slices
    Clock::time_point burstStart;
    Clock::time_point lastReport;
    ScreenChange last;
    std::int32_t firstReportMs = 0;
    int sweepRow = 0;
    Clock::time_point nextSweep;
    bool stopping = false;  // the last pass: read what is reported, wait for nothing
    bool pointerWakes = false;  // a pointer move ends a wait

    std::function<std::int32_t()> clock;
    std::int32_t startMs = 0;
    // Milliseconds since the recording's start, the time a frame made now gets.
    std::int32_t elapsedMs() const { return std::int32_t(std::uint32_t(clock()) - std::uint32_t(startMs)); }
    std::int16_t pointerX = 0;
    std::int16_t pointerY = 0;
    std::int16_t lastPointerX = 0;
    std::int16_t lastPointerY = 0;
    std::int32_t lastFrameMs = 0;
    bool writeFailed = false;
    bool outOfMemory = false;
    std::int64_t frames = 0;
    std::int64_t blocks = 0;

    Recording(const RecorderSettings& s, const std::atomic<int>& stop)
        : settings(s), stopRequested(stop), file(s.path),
          writer([this](ByteView bytes) { return file.write(bytes); }),
          clock(s.clock ? s.clock : std::function<std::int32_t()>(UptimeMs)) {}
};

RecorderEngine::RecorderEngine(ScreenSource& screen, SoundStep& sound, RecorderNotifier& notifier)
    : screen_(screen), sound_(sound), notifier_(notifier) {}

RecorderEngine::~RecorderEngine() = default;

void RecorderEngine::releaseBuffers() {
    PictureBytes().swap(previousScreen_);
    PictureBytes().swap(currentScreen_);
    PictureBytes().swap(snapshot_);
}

RecordingResult RecorderEngine::recorderThreadMain(const RecorderSettings& settings,
                                                   const std::atomic<int>& stopRequested) {
    times_ = PassTimes{};
    Recording rec(settings, stopRequested);
    RecordingResult result;

    // The recording's size: the one asked for, else that of the screen now; cut to what the
    // format can hold.
    rec.width = settings.width;
    rec.height = settings.height;
    if (rec.width <= 0 || rec.height <= 0) {
        if (screen_.snapshotInto(snapshot_) && IsPictureBytes(snapshot_)) {
            rec.width = PictureBytesWidth(snapshot_);
            rec.height = PictureBytesHeight(snapshot_);
        }
    }
    rec.width = std::min<int>(rec.width, kMaxScreenWidth);
    rec.height = std::min(rec.height, MaxRecordedHeight(std::max(rec.width, 1)));
    if (rec.width <= 0 || rec.height <= 0) {
        result.error = QStringLiteral("无法读取屏幕，录象未能进行。");
        return finish(rec, result);
    }
    rec.stride = std::size_t(PictureStride(rec.width));
    const std::size_t wholeFrame = MaxFrameBytes(rec.width, rec.height) + kRunSlack;
    rec.blockLimit = std::max(settings.bufferBytes, wholeFrame);
    rec.pieceTarget = std::clamp<std::size_t>(settings.pieceBytes, 1, rec.blockLimit);
    rec.capacity = rec.pieceTarget + wholeFrame;
    previousScreen_ = MakePictureBytes(rec.width, rec.height);  // all-zero pixels
    spans_.reserve(std::size_t(rec.height));

    // Start: the player, then the marker.
    if (!rec.file.isOpen() || !rec.writer.writeStart(settings.playerImage)) {
        result.error = WriteError(settings.path, rec.file.fault());
        return finish(rec, result);
    }
    rec.flusher = std::make_unique<BlockFlusher>(rec.writer, settings.backgroundCompression, rec.capacity,
                                                 settings.backgroundCompression ? MaxStagingBuffers() : 1);
    rec.buffer = rec.flusher->takeBuffer();
    if (rec.buffer == nullptr) {
        result.error = QStringLiteral("内存不足，录象未能进行。");
        return finish(rec, result);
    }
    rec.frameStart = 0;
    rec.writePos = kFrameHeaderSize;

    // Subscribed before the first pass reads the screen, so that no change after it is missed.
    rec.watching = settings.useChangeReports && screen_.watchChanges(true);
    times_.changeReports = rec.watching;
    rec.pointerWakes = rec.watching && screen_.pointerMovesEndWaits();
    if (rec.watching) {
        // The first pass reads every row: the recording starts from a black screen.
        rec.marks.assign(std::size_t(rec.height), kReported);
        rec.columns.assign(std::size_t(rec.height), {0, rec.width});
        rec.unexplained.assign(std::size_t(rec.height), 0);
        rec.reportedRows = rec.height;
        rec.burst = true;
        rec.burstStart = rec.lastReport = Clock::now();
        rec.firstReportMs = UptimeMs();
        rec.nextSweep = rec.burstStart + kSweepStep;
    }
    rec.startMs = settings.startMs ? *settings.startMs : rec.clock();

    // A write that fails ends the recording at once: nothing more could be kept.
    while (stopRequested.load(std::memory_order_relaxed) == 0 && !rec.writeFailed && !rec.outOfMemory &&
           !screen_.lost()) {
        if (rec.watching) {
            changePass(rec);
        } else {
            onePass(rec);
        }
    }
    if (rec.watching) {
        // Changes reported but not yet read belong to the recording too.
        rec.stopping = true;
        if (rec.burst && !rec.writeFailed && !rec.outOfMemory && !screen_.lost()) changePass(rec);
        screen_.watchChanges(false);
    }
    result.ok = true;
    return finish(rec, result);
}

// Takes the snapshot into currentScreen, fitted to the recording's size. False when the screen
// could not be read (the pass then sees no change).
bool RecorderEngine::takeSnapshot(int width, int height) {
    if (!screen_.snapshotInto(currentScreen_)) return false;
    if (!HasPictureSize(currentScreen_, width, height)) {
        FitPictureBytes(currentScreen_, width, height, snapshot_);
        std::swap(snapshot_, currentScreen_);
    }
    return true;
}

// Compares columns left .. right - 1 of picture row `row` (0 = the bottom row), given as
// `pixels`, with the recording's picture. A change found is recorded as the row's span and copied
// into the picture at once.
void RecorderEngine::compareRow(int width, int row, int left, int right, const std::uint8_t* pixels) {
    std::uint8_t* recorded = previousScreen_.data() + kPictureHeaderSize +
                             std::size_t(row) * std::size_t(PictureStride(width)) + 3 * std::size_t(left);
    const std::size_t bytes = 3 * std::size_t(right - left);
    const std::ptrdiff_t first = FirstDifference(pixels, recorded, bytes);
    if (first < 0) return;
    const std::ptrdiff_t last = LastDifference(pixels + first, recorded + first, bytes - std::size_t(first)) + first;
    std::memcpy(recorded + first, pixels + first, std::size_t(last - first + 1));
    spans_.push_back({row, std::int32_t(3 * left + first), std::int32_t(3 * left + last)});
}

// Compares every row of the snapshot in currentScreen, bottom row first.
void RecorderEngine::compareSnapshot(int width, int height) {
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::uint8_t* rows = currentScreen_.data() + kPictureHeaderSize;
    for (int row = 0; row < height; ++row) compareRow(width, row, 0, width, rows + std::size_t(row) * stride);
}

void RecorderEngine::onePass(Recording& rec) {
    auto mark = Clock::now();
    readPointer(rec);
    const bool screenRead = takeSnapshot(rec.width, rec.height);
    if (screenRead) {
        ++times_.reads;
        times_.rowsRead += rec.height;
    }
    times_.snapshotNs += NsSince(mark);

    spans_.clear();
    if (screenRead) compareSnapshot(rec.width, rec.height);
    times_.compareNs += NsSince(mark);

    stageRuns(rec);
    endFrame(rec);
    times_.copyNs += NsSince(mark);
    ++times_.passes;
}

namespace {

// Notes one report in the recording's marks. True when it shows that the picture waiting to be
// read is complete: a picture painted in slices is being painted again from the top.
bool NoteReport(std::vector<std::uint8_t>& marks, std::vector<ColumnRange>& columns,
                std::vector<std::uint8_t>& unexplained, int& reportedRows, int width, bool& slices,
                ScreenChange& last, const ScreenChange& change) {
    const int height = int(marks.size());
    const int top = std::clamp(change.top, 0, height);
    const int bottom = std::clamp(change.bottom, 0, height);
    const int left = std::clamp(change.left, 0, width);
    const int right = std::clamp(change.right, 0, width);
    if (top >= bottom || left >= right) return false;
    std::fill(unexplained.begin() + top, unexplained.begin() + bottom, std::uint8_t(0));
    bool paintedAgain = false;
    for (int row = top; row < bottom; ++row) {
        // A row marked already reads the union of its columns and these.
        ColumnRange& read = columns[std::size_t(row)];
        read = marks[std::size_t(row)] == 0 ? ColumnRange{left, right}
                                            : ColumnRange{std::min(read.left, left), std::max(read.right, right)};
        if ((marks[std::size_t(row)] & kReported) != 0) {
            paintedAgain = true;
        } else {
            marks[std::size_t(row)] |= kReported;
            ++reportedRows;
        }
    }
    const bool wasSlices = slices;
    slices = change.top == last.bottom && change.left == last.left && change.right == last.right &&
             change.bottom - change.top == last.bottom - last.top;
    last = change;
    return paintedAgain && wasSlices;
}

// Rounded up: a wait that ends before its time would only make another turn.
std::int64_t Us(Clock::duration d) { return std::chrono::ceil<std::chrono::microseconds>(d).count(); }

}  // namespace

// One turn of the loop that follows the screen's change reports: wait for reports (or the turn's
// end), read the pointer, and once a burst of reports is over read and compare the rows they
// name, with the slice of rows the safety net is due to compare.
void RecorderEngine::changePass(Recording& rec) {
    auto mark = Clock::now();
    const auto burstEnd = [&rec] {
        return std::min(rec.lastReport + (rec.slices ? Clock::duration(kSliceQuiet) : Clock::duration(kQuiet)),
                        rec.burstStart + kLongestBurst);
    };
    auto until = mark + (rec.pointerWakes ? Clock::duration(kIdleTurn) : Clock::duration(kTurn));
    if (rec.burst) until = std::min(until, burstEnd());
    until = std::min(until, std::max(mark, rec.nextSweep));
    if (rec.stopping) until = mark;
    changes_.clear();
    screen_.waitForChanges(int(std::max<std::int64_t>(0, Us(until - mark))), changes_);
    const auto now = Clock::now();
    bool complete = false;
    for (const ScreenChange& change : changes_) {
        if (!rec.burst) {
            rec.burst = true;
            rec.burstStart = now;
            rec.firstReportMs = change.timeMs;
        }
        complete = NoteReport(rec.marks, rec.columns, rec.unexplained, rec.reportedRows, rec.width, rec.slices,
                              rec.last, change) ||
                   complete;
        rec.lastReport = now;
    }
    if (rec.burst && rec.reportedRows == 0) rec.burst = false;  // only reports outside the screen
    const bool readReported =
        rec.burst && (complete || rec.reportedRows == rec.height || now >= burstEnd() || rec.stopping);
    // The safety net waits while a burst is being painted, so as not to read half of it.
    const bool sweep = now >= rec.nextSweep && (!rec.burst || readReported);
    if (sweep) {
        const int rows = std::max(1, kSweepPixels / rec.width);
        for (int row = rec.sweepRow; row < std::min(rec.height, rec.sweepRow + rows); ++row) {
            rec.marks[std::size_t(row)] |= kSwept;
            rec.columns[std::size_t(row)] = {0, rec.width};
            // Found changed a whole sweep ago and never reported since: a change reports missed.
            times_.sweepFinds += rec.unexplained[std::size_t(row)];
            rec.unexplained[std::size_t(row)] = 0;
        }
        rec.sweepRow = rec.sweepRow + rows >= rec.height ? 0 : rec.sweepRow + rows;
        rec.nextSweep = now + kSweepStep;
    }
    times_.waitNs += NsSince(mark);

    readPointer(rec);
    const bool read = readReported || sweep;
    spans_.clear();
    if (read) {
        const bool areasRead = readMarkedRows(rec);
        std::reverse(spans_.begin(), spans_.end());  // a frame lists its runs bottom row first
        bool screenRead = areasRead;
        if (!areasRead) {
            // Read whole instead. Rows compared already are in the recorded picture and keep their
            // spans, ahead of any the snapshot finds in the same rows.
            screenRead = takeSnapshot(rec.width, rec.height);
            times_.snapshotNs += NsSince(mark);
            if (screenRead) {
                compareSnapshot(rec.width, rec.height);
                std::stable_sort(spans_.begin(), spans_.end(),
                                 [](const RowSpan& a, const RowSpan& b) { return a.row < b.row; });
            }
            times_.compareNs += NsSince(mark);
        } else {
            for (const RowSpan& span : spans_) {
                const std::size_t row = std::size_t(rec.height - 1 - span.row);
                if (rec.marks[row] == kSwept) rec.unexplained[row] = 1;
            }
        }
        if (screenRead) ++times_.reads;
        // Also when nothing could be read: waiting for the same rows again would only spin, and
        // the safety net compares them within a sweep.
        std::fill(rec.marks.begin(), rec.marks.end(), std::uint8_t(0));
        rec.reportedRows = 0;
        rec.burst = false;
    }
    times_.snapshotNs += NsSince(mark);

    stageRuns(rec);
    endFrame(rec);
    if (readReported && !spans_.empty()) {
        const std::int64_t ms = std::int32_t(std::uint32_t(UptimeMs()) - std::uint32_t(rec.firstReportMs));
        ++times_.reportToFrameMs[std::size_t(std::clamp<std::int64_t>(ms, 0, 100))];
    }
    times_.copyNs += NsSince(mark);
    ++times_.passes;
}

// Reads the marked rows band by band, each band in the columns any of its rows needs and in
// slices of at most the settings' readPixels, and compares every row as it comes (spans_ then
// list the rows top row first). False when a slice could not be read this way: the rest needs a
// whole snapshot.
bool RecorderEngine::readMarkedRows(Recording& rec) {
    ColumnRange band{};
    const ScreenRowSink compare = [&](int row, const std::uint8_t* pixels) {
        compareRow(rec.width, rec.height - 1 - row, band.left, band.right, pixels);
    };
    int row = 0;
    while (row < rec.height) {
        if (rec.marks[std::size_t(row)] == 0) {
            ++row;
            continue;
        }
        const int top = row;
        band = rec.columns[std::size_t(row)];
        for (; row < rec.height && rec.marks[std::size_t(row)] != 0; ++row) {
            band = {std::min(band.left, rec.columns[std::size_t(row)].left),
                    std::max(band.right, rec.columns[std::size_t(row)].right)};
        }
        const int sliceRows = std::max(1, rec.settings.readPixels / (band.right - band.left));
        for (int slice = top; slice < row; slice += sliceRows) {
            const int end = std::min(row, slice + sliceRows);
            if (!screen_.readArea(rec.width, rec.height, band.left, slice, band.right, end, compare)) return false;
        }
        times_.rowsRead += row - top;
        times_.pixelsRead += std::int64_t(row - top) * (band.right - band.left);
        for (int r = top; r < row; ++r) {
            if (rec.marks[std::size_t(r)] == kSwept) ++times_.sweepRows;
        }
    }
    return true;
}

// Completes the frame being built when it has runs or the pointer moved; hands the buffer to
// compression once its complete frames reach a piece.
void RecorderEngine::endFrame(Recording& rec) {
    const auto runCount = std::int16_t(spans_.size());
    if (runCount > 0 || rec.pointerX != rec.lastPointerX || rec.pointerY != rec.lastPointerY) {
        completeFrame(rec, rec.elapsedMs(), runCount);
    }
    if (rec.frameStart >= rec.pieceTarget) handOver(rec, false);
}

// Writes the header of the frame being built (its runs are staged after it) and begins the next.
void RecorderEngine::completeFrame(Recording& rec, std::int32_t timeMs, std::int16_t runCount) {
    rec.lastFrameMs = timeMs;
    StoreFrameHeader(rec.buffer + rec.frameStart, {rec.pointerX, rec.pointerY, rec.lastFrameMs, runCount});
    rec.frameStart = rec.writePos;
    rec.writePos = rec.frameStart + kFrameHeaderSize;
    rec.lastPointerX = rec.pointerX;
    rec.lastPointerY = rec.pointerY;
    ++rec.frames;
}

void RecorderEngine::readPointer(Recording& rec) {
    int x = 0;
    int y = 0;
    screen_.pointer(x, y);
    rec.pointerX = std::int16_t(x);
    rec.pointerY = std::int16_t(y);
}

void RecorderEngine::stageRuns(Recording& rec) {
    for (const RowSpan& span : spans_) {
        const std::size_t u = std::size_t(span.last - span.first + 1);
        const std::size_t needed = rec.writePos + u + kRunSlack;
        if (rec.blockBytes + needed > rec.blockLimit) {
            handOver(rec, true);
        } else if (needed > rec.capacity) {
            handOver(rec, false);
        }
        if (rec.outOfMemory) return;
        const std::size_t offset = std::size_t(span.row) * rec.stride + std::size_t(span.first);
        StorePixelRun(rec.buffer + rec.writePos,
                      {std::int32_t(kFirstPixelPosition + std::int64_t(offset)), std::int16_t(u)});
        std::memcpy(rec.buffer + rec.writePos + kPixelRunHeaderSize,
                    previousScreen_.data() + kPictureHeaderSize + offset, u);
        rec.writePos += kPixelRunHeaderSize + u;
    }
}

// Hands the complete frames staged so far to compression as the next piece of the block, and
// with `endsBlock` ends the block after them; the frame being built moves to the start of the
// next buffer.
void RecorderEngine::handOver(Recording& rec, bool endsBlock) {
    if (rec.frameStart == 0 && (!endsBlock || rec.blockBytes == 0)) return;  // nothing to hand over
    auto mark = Clock::now();
    std::uint8_t* const full = rec.buffer;
    rec.flusher->piece(full, rec.frameStart, endsBlock);
    rec.blockBytes = endsBlock ? 0 : rec.blockBytes + rec.frameStart;
    if (endsBlock) ++rec.blocks;
    rec.writeFailed = rec.flusher->failed();
    // The piece is compressed from `full`; staging goes on in a buffer no piece uses (perhaps
    // `full` itself once it is done, hence memmove).
    const std::size_t building = rec.writePos - rec.frameStart;
    std::uint8_t* next = rec.flusher->takeBuffer();
    if (next == nullptr) {
        rec.outOfMemory = true;
        rec.buffer = nullptr;
        rec.frameStart = 0;
        rec.writePos = 0;
        return;
    }
    std::memmove(next, full + rec.frameStart, building);
    rec.buffer = next;
    rec.writePos = building;
    rec.frameStart = 0;
    ++times_.pieces;
    if (endsBlock) ++times_.flushes;
    times_.flushNs += NsSince(mark);
}

// The frame that marks the moment of the stop: the player shows the recording until then, so
// the sound recorded after the last change of the screen is heard too.
void RecorderEngine::stageStopFrame(Recording& rec) {
    const std::int32_t nowMs = rec.elapsedMs();
    if (rec.frames > 0 && nowMs == rec.lastFrameMs) return;  // the last frame marks it already
    readPointer(rec);
    completeFrame(rec, nowMs, 0);
}

RecordingResult RecorderEngine::finish(Recording& rec, RecordingResult result) {
    // The moment of the stop, taken before the sound stops: a pass ran, and the file was begun
    // and is still being written.
    if (rec.flusher != nullptr && times_.passes > 0 && !rec.writeFailed) stageStopFrame(rec);
    // Stop the sound: its scratch file is complete. It is packed while the file is written.
    sound_.stop();
    const bool fileStarted = rec.flusher != nullptr;
    if (fileStarted) {
        // The processing notice and the wait cursor.
        notifier_.processingStarted();
        // The last block, if frames are staged.
        if (rec.buffer != nullptr && (rec.frameStart != 0 || rec.blockBytes != 0) && !rec.writeFailed) {
            rec.flusher->piece(rec.buffer, rec.frameStart, true);
            ++rec.blocks;
        }
        rec.flusher->finish();
        times_.buffers = rec.flusher->buffersMade();
        // Tail, marker, sound, separator, trailer. The tail's header is that of the last
        // snapshot, which was fitted to the recording's size like every other: the recorded
        // picture's own.
        const ByteView lastScreen = previousScreen_;
        if (rec.writer.ok()) {
            rec.writer.writeEndPacked(MakeRecordingTail(rec.lastFrameMs, lastScreen),
                                      [this](const RecordingWriter::Sink& sink) { return sound_.pack(sink); });
        }
    }
    // Close. The file must still be where the user will look for it.
    const bool created = rec.file.isOpen();
    const bool inPlace = created && rec.file.isAt(rec.settings.path);
    const bool removable = inPlace && rec.file.isRegularFile();
    const bool complete = fileStarted && rec.writer.ok() && !rec.file.failed();
    const bool runnable = complete && inPlace && rec.file.makeRunnable();
    const bool written = rec.file.close() && complete;
    if (fileStarted) {
        // Restore the cursor, close the notice.
        notifier_.processingEnded();
    }
    // A file that cannot be completed is of no use and may fill the disk: it goes.
    if (removable && (!written || !result.ok)) RemoveFile(rec.settings.path);
    // The scratch sound file.
    sound_.removeScratch();

    if (result.ok && (!written || !inPlace)) {
        result.ok = false;
        result.error = WriteError(rec.settings.path, inPlace ? rec.file.fault() : FileFault::FolderGone);
        if (inPlace && rec.file.fault() == FileFault::None) {
            result.error = WriteError(rec.settings.path, FileFault::Other);  // the sound could not be read
        }
    }
    if (result.ok && !runnable) {
        result.notice = QStringLiteral("录象已完成，但无法设为可执行文件，不能直接运行：%1").arg(rec.settings.path);
    }
    // The staging buffers, the pictures, the workers' rooms and the compressed pieces, freed by
    // several threads into their own arenas: given back, or an idle recorder would hold them
    // (and keep growing from one recording to the next).
    ReleaseFreeMemory([&] {
        rec.flusher.reset();
        releaseBuffers();
        CompressionQueue::releaseMemory();
    });
    result.durationMs = rec.lastFrameMs;
    result.frames = rec.frames;
    result.blocks = rec.blocks;
    return result;
}
