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
#include "platform/files.h"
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

    std::size_t bufferSize = 0;
    int active = 0;              // which of the two buffers is being staged into
    std::uint8_t* buffer = nullptr;  // bufferStart
    std::size_t frameStart = 0;  // offsets from bufferStart
    std::size_t writePos = 0;

    std::function<std::int32_t()> clock;
    std::int32_t startMs = 0;
    std::int16_t pointerX = 0;
    std::int16_t pointerY = 0;
    std::int16_t lastPointerX = 0;
    std::int16_t lastPointerY = 0;
    std::int32_t lastFrameMs = 0;
    bool snapshotTaken = false;  // a pass has read the screen
    bool writeFailed = false;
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

bool RecorderEngine::prepareBuffers(std::size_t bytes, bool second) {
    // Not zero-filled: a fresh buffer's pages stay untouched until frames are staged in them.
    for (int i = 0; i < (second ? 2 : 1); ++i) {
        if (bufferCapacity_[i] == bytes) continue;
        buffers_[i].reset();
        bufferCapacity_[i] = 0;
        buffers_[i].reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!buffers_[i]) return false;
        bufferCapacity_[i] = bytes;
    }
    return true;
}

void RecorderEngine::releaseBuffers() {
    for (int i = 0; i < 2; ++i) {
        buffers_[i].reset();
        bufferCapacity_[i] = 0;
    }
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
    rec.bufferSize = std::max(settings.bufferBytes, MaxFrameBytes(rec.width, rec.height) + kRunSlack);
    if (!prepareBuffers(rec.bufferSize, settings.backgroundCompression)) {
        result.error = QStringLiteral("内存不足，录象未能进行。");
        return finish(rec, result);
    }
    previousScreen_ = MakePictureBytes(rec.width, rec.height);  // all-zero pixels
    spans_.reserve(std::size_t(rec.height));

    // Start: the player, then the marker.
    if (!rec.file.isOpen() || !rec.writer.writeStart(settings.playerImage)) {
        result.error = WriteError(settings.path, rec.file.fault());
        return finish(rec, result);
    }
    rec.flusher = std::make_unique<BlockFlusher>(rec.writer, settings.backgroundCompression);
    rec.active = 0;
    rec.buffer = buffers_[0].get();
    rec.frameStart = 0;
    rec.writePos = kFrameHeaderSize;
    rec.startMs = rec.clock();

    // A write that fails ends the recording at once: nothing more could be kept.
    while (stopRequested.load(std::memory_order_relaxed) == 0 && !rec.writeFailed && !screen_.lost()) {
        onePass(rec);
    }
    result.ok = true;
    return finish(rec, result);
}

// Takes the snapshot into currentScreen, fitted to the recording's size. False when the screen
// could not be read (the pass then sees no change).
bool RecorderEngine::takeSnapshot(int width, int height) {
    if (!screen_.snapshotInto(snapshot_)) return false;
    if (HasPictureSize(snapshot_, width, height)) {
        std::swap(snapshot_, currentScreen_);
    } else {
        FitPictureBytes(snapshot_, width, height, currentScreen_);
    }
    return true;
}

void RecorderEngine::comparePass(int width, int height) {
    spans_.clear();
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::size_t rowBytes = 3 * std::size_t(width);  // the padding is never compared
    const std::uint8_t* cur = currentScreen_.data() + kPictureHeaderSize;
    const std::uint8_t* prev = previousScreen_.data() + kPictureHeaderSize;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* a = cur + std::size_t(row) * stride;
        const std::uint8_t* b = prev + std::size_t(row) * stride;
        const std::ptrdiff_t first = FirstDifference(a, b, rowBytes);
        if (first < 0) continue;
        const std::ptrdiff_t last = LastDifference(a + first, b + first, rowBytes - first) + first;
        spans_.push_back({row, std::int32_t(first), std::int32_t(last)});
    }
}

void RecorderEngine::onePass(Recording& rec) {
    auto mark = Clock::now();
    rec.pointerX = std::int16_t(screen_.mouseX());
    rec.pointerY = std::int16_t(screen_.mouseY());
    const bool screenRead = takeSnapshot(rec.width, rec.height);
    if (screenRead) rec.snapshotTaken = true;
    times_.snapshotNs += NsSince(mark);

    if (screenRead) {
        comparePass(rec.width, rec.height);
    } else {
        spans_.clear();
    }
    times_.compareNs += NsSince(mark);

    stageRuns(rec);
    const auto runCount = std::int16_t(spans_.size());
    if (runCount > 0 || rec.pointerX != rec.lastPointerX || rec.pointerY != rec.lastPointerY) {
        rec.lastFrameMs = std::int32_t(std::uint32_t(rec.clock()) - std::uint32_t(rec.startMs));
        StoreFrameHeader(rec.buffer + rec.frameStart,
                         {rec.pointerX, rec.pointerY, rec.lastFrameMs, runCount});
        rec.frameStart = rec.writePos;
        rec.writePos = rec.frameStart + kFrameHeaderSize;
        rec.lastPointerX = rec.pointerX;
        rec.lastPointerY = rec.pointerY;
        ++rec.frames;
    }
    // previousScreen := currentScreen. The next snapshot overwrites the other buffer whole, so
    // exchanging them is the copy without its cost.
    if (screenRead) std::swap(previousScreen_, currentScreen_);
    times_.copyNs += NsSince(mark);
    ++times_.passes;
}

void RecorderEngine::stageRuns(Recording& rec) {
    for (const RowSpan& span : spans_) {
        const std::size_t u = std::size_t(span.last - span.first + 1);
        if (rec.writePos + u + kRunSlack > rec.bufferSize) flushDuringPass(rec);
        const std::size_t offset = std::size_t(span.row) * rec.stride + std::size_t(span.first);
        StorePixelRun(rec.buffer + rec.writePos,
                      {std::int32_t(kFirstPixelPosition + std::int64_t(offset)), std::int16_t(u)});
        std::memcpy(rec.buffer + rec.writePos + kPixelRunHeaderSize,
                    currentScreen_.data() + kPictureHeaderSize + offset, u);
        rec.writePos += kPixelRunHeaderSize + u;
    }
}

// Writes the complete frames staged so far; the frame being built moves to the start of a buffer.
void RecorderEngine::flushDuringPass(Recording& rec) {
    if (rec.frameStart == 0) return;  // the buffer always holds one whole frame: cannot happen
    auto mark = Clock::now();
    rec.flusher->flush(ByteView(rec.buffer, rec.frameStart));
    ++rec.blocks;
    rec.writeFailed = rec.flusher->failed();
    const std::size_t building = rec.writePos - rec.frameStart;
    if (rec.settings.backgroundCompression) {
        // The block just handed over is compressed from this buffer; go on in the other one,
        // which the previous block no longer uses once flush() has returned.
        rec.active = 1 - rec.active;
        std::uint8_t* next = buffers_[rec.active].get();
        std::memcpy(next, rec.buffer + rec.frameStart, building);
        rec.buffer = next;
    } else {
        std::memmove(rec.buffer, rec.buffer + rec.frameStart, building);
    }
    rec.writePos = building;
    rec.frameStart = 0;
    ++times_.flushes;
    times_.flushNs += NsSince(mark);
}

// The frame that marks the moment of the stop: the player shows the recording until then, so
// the sound recorded after the last change of the screen is heard too.
void RecorderEngine::stageStopFrame(Recording& rec) {
    const std::int32_t nowMs = std::int32_t(std::uint32_t(rec.clock()) - std::uint32_t(rec.startMs));
    if (rec.frames > 0 && nowMs == rec.lastFrameMs) return;  // the last frame marks it already
    rec.pointerX = std::int16_t(screen_.mouseX());
    rec.pointerY = std::int16_t(screen_.mouseY());
    rec.lastFrameMs = nowMs;
    StoreFrameHeader(rec.buffer + rec.frameStart, {rec.pointerX, rec.pointerY, rec.lastFrameMs, 0});
    rec.frameStart = rec.writePos;
    rec.writePos = rec.frameStart + kFrameHeaderSize;
    rec.lastPointerX = rec.pointerX;
    rec.lastPointerY = rec.pointerY;
    ++rec.frames;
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
        if (rec.frameStart != 0 && !rec.writeFailed) {
            rec.flusher->flush(ByteView(rec.buffer, rec.frameStart));
            ++rec.blocks;
        }
        rec.flusher->finish();
        // Tail, marker, sound, separator, trailer. The tail's header is that of the last
        // snapshot; a recording stopped before its first pass takes one now.
        ByteView lastScreen;
        std::array<std::uint8_t, kPictureHeaderSize> header{};
        if (rec.snapshotTaken) {
            lastScreen = previousScreen_;
        } else if (!screen_.lost() && takeSnapshot(rec.width, rec.height)) {
            lastScreen = currentScreen_;
        } else {
            WritePictureHeader(header.data(), rec.width, rec.height);
            lastScreen = header;
        }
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
    rec.flusher.reset();
    releaseBuffers();
    result.durationMs = rec.lastFrameMs;
    result.frames = rec.frames;
    result.blocks = rec.blocks;
    return result;
}
