// Records the X screen (DISPLAY) through the real recorder engine for a number of seconds and
// prints where the passes spent their time. Meant to run beside other recorders in the
// side-by-side screen-recording harness:
//
//   recorder_bench --seconds 20 --output out.exe [--inline] [--buffer BYTES] [--piece BYTES]
//                  [--no-sound] [--no-reports] [--pause-scene PIDFILE] [--keep-pictures DIR]
//                  [--warm-up SECONDS]
//
// --inline compresses each piece on the recording thread (the flush time then includes
// compression and writing); by default the compression workers do it while staging goes on.
// --no-reports reads the whole screen every pass even where the X server reports changes.
// --pause-scene stops the process groups listed in PIDFILE (one "PID name" a line, as the
// harness's scene.sh writes) before the recording ends, and resumes them after the check: the
// last recorded picture must then equal a full read of the screen, row for row.
// --keep-pictures writes some of the recorded pictures to DIR (see Report), to look at.
// --warm-up records for SECONDS first, as the program does before its second recording; the
// figures are those of the recording after it.
//
// After the recording the file is read back as the player reads it: frames, the gaps between
// them, and frames that changed fewer than 90 % of the rows (a full-screen video then shows
// pictures recorded half-painted).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/engine/recorder_engine.h"
#include "app/engine/recorder_notifier.h"
#include "app/engine/recorder_sound.h"
#include "app/engine/screen_source.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "recording_format/recording_layout.h"
#include "recording_format/recording_reader.h"

namespace {

class QuietNotifier : public RecorderNotifier {
public:
    void processingStarted() override {}
    void processingEnded() override {}
};

class NoSound : public SoundStep {
public:
    void start() override {}
    void stop() override {}
    bool pack(const std::function<bool(ByteView)>&) override { return true; }
    void removeScratch() override {}
};

double Ms(std::int64_t ns, std::int64_t count) { return count ? ns / 1e6 / double(count) : 0.0; }

// Sends `signal` (STOP or CONT) to the process groups listed in the harness's pid file.
void SignalScene(const QString& pidFile, const char* signal) {
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    QString groups;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray pid = line.trimmed().split(' ').value(0);
        if (!pid.isEmpty()) groups += QStringLiteral(" -%1").arg(QString::fromLatin1(pid));
    }
    if (groups.isEmpty()) return;
    const QByteArray command = QStringLiteral("/bin/kill -s %1 --%2 2>/dev/null").arg(signal, groups).toLocal8Bit();
    if (std::system(command.constData()) != 0) std::fprintf(stderr, "could not signal the scene\n");
}

// What the recording holds, read as the player reads it; `screen` (a full read taken after the
// recording, or empty) is compared with the last picture.
// The process's peak resident memory so far, in MB (0 where /proc does not tell).
double PeakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// CPU seconds the X server of DISPLAY has used so far (its process found through the display's
// lock file), or -1 where that cannot be read. Taken around the recording alone: the harness
// counts the X server over the whole run, and the scene keeps it busy while the file is read
// back.
double XServerCpuSeconds() {
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const QString number = display.mid(display.indexOf(':') + 1).section('.', 0, 0);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (number.isEmpty() || !lock.open(QIODevice::ReadOnly)) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(lock.readAll().trimmed().toLongLong()));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// `keep`: a folder where the pictures of the frames that changed fewer than 90 % of the rows, and
// of every 100th frame, are written as BMP files, to look at.
// Gaps are counted between frames of times up to `gapsUntilMs`: once the scene is paused, the
// next frame is the one that marks the stop, and the pause is no gap of the recorder's.
void Report(const QString& output, const PictureBytes& screen, const QString& keep, std::int32_t gapsUntilMs) {
    const ByteBlock file = ReadWholeFile(output);
    RecordingReader reader(file);
    std::vector<std::int32_t> times;
    std::int64_t withRuns = 0;
    std::int64_t partial = 0;
    std::int64_t height = 0;
    ByteBlock last;
    RebuildSummary summary;
    const ReadStatus status = RebuildRecording(
        reader,
        [&](const FrameHeader& header, const ScreenPicture& picture) {
            times.push_back(header.frameTimeMs);
            height = picture.height();
            bool kept = times.size() % 100 == 0;
            if (header.runCount > 0) {
                ++withRuns;
                if (header.runCount < height * 9 / 10) {
                    ++partial;
                    kept = true;
                }
            }
            if (kept && !keep.isEmpty()) {
                const QString name = QStringLiteral("%1/frame-%2-%3ms-%4runs.bmp")
                                         .arg(keep)
                                         .arg(times.size() - 1, 5, 10, QChar('0'))
                                         .arg(header.frameTimeMs)
                                         .arg(header.runCount);
                WriteWholeFile(name, picture.bytes());
            }
            last.assign(picture.bytes().begin(), picture.bytes().end());
        },
        &summary);
    std::printf("read back: %s, blocks %zu, frames %zu (with runs %lld, of them under 90 %% of the rows %lld)\n",
                status.ok() ? "ok" : status.message().c_str(), summary.blocks, times.size(),
                (long long)withRuns, (long long)partial);
    // Gaps between frames after the first 2 s (the harness's settling time).
    std::vector<std::int32_t> gaps;
    std::int32_t longestAtStart = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] > gapsUntilMs) break;
        if (times[i - 1] >= 2000) {
            gaps.push_back(times[i] - times[i - 1]);
        } else {
            longestAtStart = std::max(longestAtStart, times[i] - times[i - 1]);
        }
    }
    const auto over = [&](int ms) { return std::count_if(gaps.begin(), gaps.end(), [ms](int g) { return g > ms; }); };
    const bool paused = gapsUntilMs < std::numeric_limits<std::int32_t>::max();
    std::printf("gaps after 2 s%s: over 50 ms %lld, over 70 ms %lld, over 100 ms %lld, longest %d ms "
                "(in the first 2 s: longest %d ms)\n",
                paused ? " until the scene paused" : "", (long long)over(50), (long long)over(70),
                (long long)over(100), gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()),
                longestAtStart);
    if (screen.empty()) return;
    if (last.size() != screen.size()) {
        std::printf("check: recorded picture %zu bytes, screen %zu bytes: sizes differ\n", last.size(), screen.size());
        return;
    }
    const int width = PictureBytesWidth(screen);
    const std::size_t stride = std::size_t(PictureStride(width));
    std::int64_t differing = 0;
    for (std::int64_t row = 0; row < height; ++row) {
        const std::size_t at = kPictureHeaderSize + std::size_t(row) * stride;
        if (std::memcmp(last.data() + at, screen.data() + at, 3 * std::size_t(width)) != 0) ++differing;
    }
    std::printf("check: rows differing between the last recorded picture and a full read: %lld of %lld\n",
                (long long)differing, (long long)height);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 10;
    QString output = "recorder_bench.exe";
    bool inlineCompression = false;
    bool sound = true;
    bool reports = true;
    QString pauseScene;
    QString keepPictures;
    double warmUp = 0;
    std::size_t buffer = kBlockBufferBytes;
    std::size_t piece = kStagingPieceBytes;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) seconds = args[++i].toDouble();
        else if (args[i] == "--output" && i + 1 < args.size()) output = args[++i];
        else if (args[i] == "--buffer" && i + 1 < args.size()) buffer = args[++i].toULongLong();
        else if (args[i] == "--piece" && i + 1 < args.size()) piece = args[++i].toULongLong();
        else if (args[i] == "--pause-scene" && i + 1 < args.size()) pauseScene = args[++i];
        else if (args[i] == "--keep-pictures" && i + 1 < args.size()) keepPictures = args[++i];
        else if (args[i] == "--warm-up" && i + 1 < args.size()) warmUp = args[++i].toDouble();
        else if (args[i] == "--inline") inlineCompression = true;
        else if (args[i] == "--no-sound") sound = false;
        else if (args[i] == "--no-reports") reports = false;
        else {
            std::fprintf(stderr, "usage: recorder_bench --seconds N --output FILE [--inline] [--buffer BYTES] "
                                 "[--piece BYTES] [--no-sound] [--no-reports] [--pause-scene PIDFILE] "
                                 "[--keep-pictures DIR] [--warm-up SECONDS]\n");
            return 2;
        }
    }

    LiveScreenSource screen;
    QuietNotifier notifier;
    RecorderSound realSound(MainSoundRecorder(), output + ".wav");
    NoSound noSound;
    SoundStep& soundStep = sound ? static_cast<SoundStep&>(realSound) : noSound;
    RecorderEngine engine(screen, soundStep, notifier);

    // The player image would only add a constant; the marker alone keeps the file readable.
    ByteBlock playerImage(RecordingMarker().begin(), RecordingMarker().end());
    RecorderSettings settings;
    settings.path = output;
    settings.playerImage = playerImage;
    settings.width = ScreenWidth();
    settings.height = ScreenHeight();
    settings.bufferBytes = buffer;
    settings.pieceBytes = piece;
    settings.backgroundCompression = !inlineCompression;
    settings.useChangeReports = reports;

    // A recording before the measured one, as in the program after its first recording (the
    // memory the first one left behind, and the heap's settings after it). Its CPU is not counted.
    std::clock_t warmUpCpu = 0;
    if (warmUp > 0) {
        const std::clock_t before = std::clock();
        std::atomic<int> stopWarmUp{0};
        std::thread warmUpTimer([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(warmUp));
            stopWarmUp = 1;
        });
        RecorderSettings warmUpSettings = settings;
        warmUpSettings.path = output + QStringLiteral(".warm-up");
        engine.recorderThreadMain(warmUpSettings, stopWarmUp);
        warmUpTimer.join();
        QFile::remove(warmUpSettings.path);
        warmUpCpu = std::clock() - before;
    }

    std::atomic<int> stop{0};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread timer([&] {
        std::unique_lock lock(mutex);
        if (!pauseScene.isEmpty()) {
            // The scene stops 0.5 s before the end: every change it made must be recorded.
            done.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds - 0.5)), [&] { return finished; });
            SignalScene(pauseScene, "STOP");
            done.wait_for(lock, std::chrono::milliseconds(500), [&] { return finished; });
        } else {
            done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return finished; });
        }
        stop = 1;
    });

    soundStep.start();
    const double xCpuBefore = XServerCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    const RecordingResult result = engine.recorderThreadMain(settings, stop);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double xCpu = xCpuBefore < 0 ? -1 : XServerCpuSeconds() - xCpuBefore;
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    timer.join();

    PictureBytes screenAfter;
    if (!pauseScene.isEmpty()) {
        ScreenSnapshotInto(screenAfter);
        SignalScene(pauseScene, "CONT");
    }

    const PassTimes& t = engine.passTimes();
    const double fileMb = QFileInfo(output).size() / 1e6;
    std::printf("screen %dx%d, %s compression\n", settings.width, settings.height,
                inlineCompression ? "inline" : "background");
    std::printf("result %s %s\n", result.ok ? "ok" : "failed", qPrintable(result.error));
    std::printf("seconds %.2f passes %lld passes_per_s %.1f frames %lld frames_per_s %.1f blocks %lld\n",
                elapsed, (long long)t.passes, t.passes / elapsed, (long long)result.frames,
                result.frames / elapsed, (long long)result.blocks);
    std::printf("per pass ms: wait %.3f snapshot %.3f compare %.3f copy %.3f (of which handing over %.3f)\n",
                Ms(t.waitNs, t.passes), Ms(t.snapshotNs, t.passes), Ms(t.compareNs, t.passes),
                Ms(t.copyNs, t.passes), Ms(t.flushNs, t.passes));
    std::printf("change reports %s: reads %lld, rows read %lld (%.1f per pass), pixels read %.1f MB, "
                "safety-net rows %lld, changed rows only the safety net found %lld\n",
                t.changeReports ? "followed" : "not used", (long long)t.reads, (long long)t.rowsRead,
                t.passes ? double(t.rowsRead) / double(t.passes) : 0.0, double(t.pixelsRead) / 1e6,
                (long long)t.sweepRows, (long long)t.sweepFinds);
    std::int64_t reported = 0;
    for (std::int64_t n : t.reportToFrameMs) reported += n;
    std::int64_t seen = 0;
    int median = -1;
    int p90 = -1;
    for (std::size_t ms = 0; ms < t.reportToFrameMs.size(); ++ms) {
        seen += t.reportToFrameMs[ms];
        if (median < 0 && 2 * seen >= reported && reported > 0) median = int(ms);
        if (p90 < 0 && 10 * seen >= 9 * reported && reported > 0) p90 = int(ms);
    }
    std::printf("report to frame ms: median %d, 90th percentile %d (%lld frames)\n", median, p90, (long long)reported);
    std::printf("pieces %lld per piece ms %.2f (%s), staging buffers %d, compression workers %d\n",
                (long long)t.pieces, Ms(t.flushNs, t.pieces),
                inlineCompression ? "compress and write" : "hand-over and waiting for a buffer", t.buffers,
                CompressionQueue::workers());
    std::printf("file MB %.2f MB_per_minute %.1f\n", fileMb, fileMb * 60 / elapsed);
    // The reading back below decompresses the whole file in this process: the harness's CPU and
    // memory figures include it, these do not.
    std::printf("recording alone: CPU s %.2f peak RSS MB %.0f, X server CPU s %.2f\n",
                double(std::clock() - warmUpCpu) / CLOCKS_PER_SEC, PeakRssMb(), xCpu);
    std::fflush(stdout);
    Report(output, screenAfter, keepPictures,
           pauseScene.isEmpty() ? std::numeric_limits<std::int32_t>::max() : std::int32_t(std::max(0.0, seconds - 0.5) * 1000));
    return result.ok ? 0 : 1;
}
