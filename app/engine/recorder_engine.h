#pragma once
// The recording engine: the body of the recorder thread. Pass after pass it takes the pointer and
// a snapshot of the screen, stages the changed byte span of every pixel row as a FrameRecord in
// the block buffer, and writes the buffer compressed whenever the next run would not fit. Once
// the stop flag is raised it finishes the recording file: last block, tail, sound, trailer.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bytes.h"
#include "platform/picture.h"

class ScreenSource;
class SoundStep;
class RecorderNotifier;
class BlockFlusher;

inline constexpr std::size_t kBlockBufferBytes = 160'000'000;

struct RecorderSettings {
    QString path;            // the recording file, created or replaced
    ByteView playerImage;    // written first; must stay valid while the engine runs
    int width = 0;           // the recording's screen size; every snapshot is cropped or padded
    int height = 0;          //   to it (0: the size of the first snapshot)
    std::size_t bufferBytes = kBlockBufferBytes;  // raised when one whole frame would not fit
    bool backgroundCompression = true;  // compress a full buffer while staging into a second one
    std::function<std::int32_t()> clock;  // milliseconds; empty: the system's uptime clock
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
    std::int64_t snapshotNs = 0;  // pointer and snapshot
    std::int64_t compareNs = 0;   // first and last differing byte of every row
    std::int64_t copyNs = 0;      // staging the runs (flushes included) and keeping the snapshot
    std::int64_t flushes = 0;
    std::int64_t flushNs = 0;     // of copyNs: handing blocks to compression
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

    bool prepareBuffers(std::size_t bytes, bool second);
    void releaseBuffers();
    bool takeSnapshot(int width, int height);
    void comparePass(int width, int height);
    void stageRuns(Recording& rec);
    void flushDuringPass(Recording& rec);
    void onePass(Recording& rec);
    void stageStopFrame(Recording& rec);
    RecordingResult finish(Recording& rec, RecordingResult result);

    ScreenSource& screen_;
    SoundStep& sound_;
    RecorderNotifier& notifier_;

    // Allocated when a recording starts (pages are only touched as frames are staged in them) and
    // given back when it ends: an idle recorder holds no staging memory.
    std::unique_ptr<std::uint8_t[]> buffers_[2];
    std::size_t bufferCapacity_[2] = {0, 0};
    PictureBytes previousScreen_;
    PictureBytes currentScreen_;
    PictureBytes snapshot_;
    std::vector<RowSpan> spans_;
    PassTimes times_;
};
