// Records the X screen (DISPLAY) through the real recorder engine for a number of seconds and
// prints where the passes spent their time. Meant to run beside other recorders in the
// side-by-side screen-recording harness:
//
//   recorder_bench --seconds 20 --output out.exe [--inline] [--buffer BYTES] [--no-sound]
//
// --inline compresses each full buffer on the recording thread (the flush time then includes
// compression and writing); by default a helper thread compresses while staging goes on.
#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/engine/recorder_engine.h"
#include "app/engine/recorder_notifier.h"
#include "app/engine/recorder_sound.h"
#include "app/engine/screen_source.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "recording_format/recording_layout.h"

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 10;
    QString output = "recorder_bench.exe";
    bool inlineCompression = false;
    bool sound = true;
    std::size_t buffer = kBlockBufferBytes;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) seconds = args[++i].toDouble();
        else if (args[i] == "--output" && i + 1 < args.size()) output = args[++i];
        else if (args[i] == "--buffer" && i + 1 < args.size()) buffer = args[++i].toULongLong();
        else if (args[i] == "--inline") inlineCompression = true;
        else if (args[i] == "--no-sound") sound = false;
        else {
            std::fprintf(stderr, "usage: recorder_bench --seconds N --output FILE [--inline] [--buffer BYTES] [--no-sound]\n");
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
    settings.backgroundCompression = !inlineCompression;

    std::atomic<int> stop{0};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread timer([&] {
        std::unique_lock lock(mutex);
        done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return finished; });
        stop = 1;
    });

    soundStep.start();
    const auto begin = std::chrono::steady_clock::now();
    const RecordingResult result = engine.recorderThreadMain(settings, stop);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    timer.join();

    const PassTimes& t = engine.passTimes();
    const double fileMb = QFileInfo(output).size() / 1e6;
    std::printf("screen %dx%d, %s compression\n", settings.width, settings.height,
                inlineCompression ? "inline" : "background");
    std::printf("result %s %s\n", result.ok ? "ok" : "failed", qPrintable(result.error));
    std::printf("seconds %.2f passes %lld passes_per_s %.1f frames %lld frames_per_s %.1f blocks %lld\n",
                elapsed, (long long)t.passes, t.passes / elapsed, (long long)result.frames,
                result.frames / elapsed, (long long)result.blocks);
    std::printf("per pass ms: snapshot %.3f compare %.3f copy %.3f (of which waiting for flushes %.3f)\n",
                Ms(t.snapshotNs, t.passes), Ms(t.compareNs, t.passes), Ms(t.copyNs, t.passes),
                Ms(t.flushNs, t.passes));
    std::printf("flushes %lld per flush ms %.1f (%s)\n", (long long)t.flushes, Ms(t.flushNs, t.flushes),
                inlineCompression ? "compress and write" : "hand-over only");
    std::printf("file MB %.2f MB_per_minute %.1f\n", fileMb, fileMb * 60 / elapsed);
    return result.ok ? 0 : 1;
}
