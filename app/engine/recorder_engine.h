#pragma once
// The recording engine: the body of the recorder thread. Pass after pass it takes the pointer and
// the screen, stages the changed byte span of every pixel row as a FrameRecord, and hands the
// staged frames to compression piece by piece; a block ends where the next run would pass the
// block size. Where the screen reports what changed, a pass waits for such reports and reads
// only the rows they name. Once the stop flag is raised it finishes the recording file: last
// block, tail, sound, trailer.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bytes.h"
#include "platform/picture.h"
#include "platform/screen.h"

class ScreenSource;
class SoundStep;
class RecorderNotifier;
class BlockFlusher;

inline constexpr std::size_t kBlockBufferBytes = 160'000'000;
// Staged frames are handed to compression in pieces of about this size: small enough that the
// workers keep up piece by piece, large enough that a piece compresses as well as a block.
inline constexpr std::size_t kStagingPieceBytes = 8u << 20;
// The most pixels one read of the screen takes; a larger area is read in slices of rows. A slice
// is one request to the server, read whole at one moment: a full 1920x1080 picture is never
// recorded half old, half new. On larger screens the memory shared with the server stays that
// size, and only what a slice needs of it is ever touched.
inline constexpr int kScreenReadPixels = 1920 * 1080;

struct RecorderSettings {
    QString path;            // the recording file, created or replaced
    ByteView playerImage;    // written first; must stay valid while the engine runs
    int width = 0;           // the recording's screen size; every snapshot is cropped or padded
    int height = 0;          //   to it (0: the size of the first snapshot)
    std::size_t bufferBytes = kBlockBufferBytes;  // block size, raised when one whole frame would not fit
    std::size_t pieceBytes = kStagingPieceBytes;  // staged bytes per piece handed to compression
    bool backgroundCompression = true;  // compress pieces on workers while staging goes on
    bool useChangeReports = true;       // where the screen reports changes, read only those rows
    int readPixels = kScreenReadPixels;  // pixels of one read of the screen at most (whole rows)
    std::function<std::int32_t()> clock;  // milliseconds; empty: the system's uptime clock
    // When the recording's sound began, on `clock`: frame times count from it, so that picture
    // and sound keep together however long the file takes to begin. Unset: the first pass.
    std::optional<std::int32_t> startMs;
};

struct RecordingResult {
    bool ok = false;
    QString error;  // the message for the user when !ok
    // A complete file that cannot be run: what the user is told (empty when it is runnable).
    QString notice;
    std::int32_t durationMs = 0;
    std::int64_t frames = 0;
    std::int64_t blocks = 0;
};

// Where the passes spend their time, summed over the recording.
struct PassTimes {
    std::int64_t passes = 0;
    std::int64_t waitNs = 0;      // waiting for change reports
    // Pointer and snapshot; in passes that follow change reports, the rows read, each compared
    // as it comes.
    std::int64_t snapshotNs = 0;
    std::int64_t compareNs = 0;   // first and last differing byte of every row of a snapshot
    std::int64_t copyNs = 0;      // staging the runs (flushes included)
    std::int64_t flushes = 0;     // blocks ended while recording
    std::int64_t pieces = 0;      // pieces of blocks handed to compression while recording
    std::int64_t flushNs = 0;     // of copyNs: handing pieces over, waiting for a free buffer
    bool changeReports = false;   // the passes followed the screen's change reports
    std::int64_t reads = 0;       // passes that read the screen
    std::int64_t rowsRead = 0;
    std::int64_t pixelsRead = 0;  // in the rows read: only the columns the reports named
    std::int64_t sweepRows = 0;   // of rowsRead: compared without a report, as a safety net
    std::int64_t sweepFinds = 0;  // rows the safety net found changed that no report named in a sweep's time
    int buffers = 0;              // staging buffers made
    // Milliseconds from the first report of a change to the frame that holds it (the last
    // slot counts everything longer).
    std::array<std::int64_t, 101> reportToFrameMs{};
};

// Columns left .. right - 1 of a screen row.
struct ColumnRange {
    std::int32_t left;
    std::int32_t right;
};

// The first and last differing pixel byte of one row (0-based, within the row's 3 x W bytes).
struct RowSpan {
    std::int32_t row;  // 0 = bottom row
    std::int32_t first;
    std::int32_t last;
};

class RecorderEngine {
public:
    RecorderEngine(ScreenSource& screen, SoundStep& sound, RecorderNotifier& notifier);
    ~RecorderEngine();
    RecorderEngine(const RecorderEngine&) = delete;
    RecorderEngine& operator=(const RecorderEngine&) = delete;

    // Records until `stopRequested` is seen non-zero before a pass (the pass running then
    // completes) or the screen is lost, then finishes the file. Stops early, with an error, when
    // the file cannot be written; a file that cannot be completed is removed. The sound must have
    // been started by the caller; it is stopped here in every case.
    RecordingResult recorderThreadMain(const RecorderSettings& settings,
                                       const std::atomic<int>& stopRequested);

    const PassTimes& passTimes() const { return times_; }

private:
    struct Recording;

    void releaseBuffers();
    bool takeSnapshot(int width, int height);
    void compareSnapshot(int width, int height);
    void compareRow(int width, int row, int left, int right, const std::uint8_t* pixels);
    void stageRuns(Recording& rec);
    void handOver(Recording& rec, bool endsBlock);
    void onePass(Recording& rec);
    void stageStopFrame(Recording& rec);
    void changePass(Recording& rec);
    bool readMarkedRows(Recording& rec);
    void endFrame(Recording& rec);
    void completeFrame(Recording& rec, std::int32_t timeMs, std::int16_t runCount);
    void readPointer(Recording& rec);
    RecordingResult finish(Recording& rec, RecordingResult result);

    ScreenSource& screen_;
    SoundStep& sound_;
    RecorderNotifier& notifier_;

    // The screen as recorded so far: every change found is copied in as it is found, and the
    // frame's runs are staged from here.
    PictureBytes previousScreen_;
    // A whole snapshot, fitted to the recording's size, where the screen is read whole.
    PictureBytes currentScreen_;
    PictureBytes snapshot_;
    std::vector<RowSpan> spans_;
    std::vector<ScreenChange> changes_;
    PassTimes times_;
};
