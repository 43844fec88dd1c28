// Sound through the PulseAudio simple API (PulseAudio and PipeWire servers alike). Every blocking
// call to the server happens on a thread owned by this file, never on the caller's.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sound.h"

namespace {

// Short reads and writes keep stop() and program end responsive (about 20 ms of sound each).
constexpr int kChunkMs = 20;

pa_sample_spec SpecOf(const SoundFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<std::uint32_t>(format.samplesPerSecond);
    spec.channels = static_cast<std::uint8_t>(format.channels);
    return spec;
}

std::size_t FrameBytes(const SoundFormat& format) {
    return static_cast<std::size_t>(format.channels * format.bitsPerSample / 8);
}

std::size_t ChunkBytes(const SoundFormat& format) {
    const auto frames = std::max<std::size_t>(1, static_cast<std::size_t>(format.samplesPerSecond) * kChunkMs / 1000);
    return frames * FrameBytes(format);
}

struct SimpleCloser {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using SimpleStream = std::unique_ptr<pa_simple, SimpleCloser>;

SimpleStream OpenRecordStream(const SoundFormat& format, int* error) {
    const pa_sample_spec spec = SpecOf(format);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(ChunkBytes(format));
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    return SimpleStream(pa_simple_new(nullptr, "Vexcap", PA_STREAM_RECORD, nullptr, "recording",
                                      &spec, nullptr, &attr, error));
}

}  // namespace

bool IsValidSoundFormat(const SoundFormat& format) {
    return (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSecond >= 1000 && format.samplesPerSecond <= 192000;
}

ByteBlock MakeWavBytes(const SoundFormat& format, ByteView samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size());
    const auto blockAlign = static_cast<std::uint16_t>(FrameBytes(format));
    ByteBlock wav;
    wav.reserve(44 + samples.size());
    AppendBytes(wav, AsBytes("RIFF", 4));
    AppendLE<std::uint32_t>(wav, 36 + dataBytes);
    AppendBytes(wav, AsBytes("WAVEfmt ", 8));
    AppendLE<std::uint32_t>(wav, 16);
    AppendLE<std::uint16_t>(wav, 1);  // PCM
    AppendLE<std::uint16_t>(wav, static_cast<std::uint16_t>(format.channels));
    AppendLE<std::uint32_t>(wav, static_cast<std::uint32_t>(format.samplesPerSecond));
    AppendLE<std::uint32_t>(wav, static_cast<std::uint32_t>(format.samplesPerSecond) * blockAlign);
    AppendLE<std::uint16_t>(wav, blockAlign);
    AppendLE<std::uint16_t>(wav, static_cast<std::uint16_t>(format.bitsPerSample));
    AppendBytes(wav, AsBytes("data", 4));
    AppendLE<std::uint32_t>(wav, dataBytes);
    AppendBytes(wav, samples);
    return wav;
}

// ---------------------------------------------------------------------------------------------
// Recording

WavFileWriter::WavFileWriter(SoundFormat format, std::uint64_t maxDataBytes)
    : format_(format), maxDataBytes_(maxDataBytes - maxDataBytes % FrameBytes(format)) {}

bool WavFileWriter::create(const QString& path) {
    dataBytes_ = 0;
    full_ = false;
    return file_.create(path) && file_.append(MakeWavBytes(format_, {}));
}

bool WavFileWriter::append(ByteView samples) {
    if (full_ || !file_.isOpen()) return false;
    const std::uint64_t room = maxDataBytes_ - dataBytes_;
    if (samples.size() >= room) {
        full_ = true;
        samples = samples.first(std::size_t(room));
    }
    if (!file_.append(samples)) return false;
    dataBytes_ += samples.size();
    return !full_;
}

bool WavFileWriter::finish() {
    if (!file_.isOpen()) return false;
    // The sizes of a header for dataBytes_ samples: RIFF at 4, data at 40.
    std::uint8_t riff[4];
    std::uint8_t data[4];
    WriteLE<std::uint32_t>(riff, std::uint32_t(36 + dataBytes_));
    WriteLE<std::uint32_t>(data, std::uint32_t(dataBytes_));
    file_.writeAt(4, riff);
    file_.writeAt(40, data);
    return file_.close();
}

struct SoundRecorder::Impl {
    std::mutex control;  // start, stop and setFormat one at a time
    mutable std::mutex data;
    SoundFormat format;
    QString wavPath;
    std::optional<WavFileWriter> wav;
    std::uint64_t dataLimit = kMaxWavDataBytes;
    bool reachedLimit = false;
    std::thread worker;
    std::atomic<bool> stopFlag{false};

    void run(SoundFormat recordFormat) {
        int error = 0;
        SimpleStream stream = OpenRecordStream(recordFormat, &error);
        if (!stream) return;  // no server: the recording stays empty
        ByteBlock chunk(ChunkBytes(recordFormat));
        while (!stopFlag.load(std::memory_order_relaxed)) {
            if (pa_simple_read(stream.get(), chunk.data(), chunk.size(), &error) < 0) return;
            std::lock_guard lock(data);
            // Ends at the WAV limit (or when the disk takes no more): what is there stays valid.
            if (!wav->append(chunk)) return;
        }
    }

    void stopWorker() {
        if (!worker.joinable()) return;
        stopFlag = true;
        worker.join();
        std::lock_guard lock(data);
        reachedLimit = wav->full();
        wav->finish();
    }
};

SoundRecorder::SoundRecorder() : impl_(std::make_unique<Impl>()) {}

SoundRecorder::~SoundRecorder() { stop(); }

bool SoundRecorder::start(const QString& wavPath) {
    std::lock_guard control(impl_->control);
    impl_->stopWorker();
    SoundFormat recordFormat;
    {
        std::lock_guard lock(impl_->data);
        recordFormat = impl_->format;
        impl_->wavPath = wavPath;
        impl_->reachedLimit = false;
        impl_->wav.emplace(recordFormat, impl_->dataLimit);
        if (!impl_->wav->create(wavPath)) {
            impl_->wav.reset();
            impl_->wavPath.clear();
            return false;
        }
    }
    impl_->stopFlag = false;
    impl_->worker = std::thread([impl = impl_.get(), recordFormat] { impl->run(recordFormat); });
    return true;
}

void SoundRecorder::stop() {
    std::lock_guard control(impl_->control);
    impl_->stopWorker();
}

bool SoundRecorder::isRecording() const {
    std::lock_guard control(impl_->control);
    return impl_->worker.joinable();
}

bool SoundRecorder::reachedLimit() const {
    std::lock_guard lock(impl_->data);
    return impl_->reachedLimit;
}

ByteBlock SoundRecorder::wavBytes() const {
    std::lock_guard lock(impl_->data);
    if (impl_->wavPath.isEmpty()) return MakeWavBytes(impl_->format, {});
    return ReadWholeFile(impl_->wavPath);
}

void SoundRecorder::setDataLimit(std::uint64_t maxDataBytes) {
    std::lock_guard lock(impl_->data);
    impl_->dataLimit = maxDataBytes;
}

SoundFormat SoundRecorder::format() const {
    std::lock_guard lock(impl_->data);
    return impl_->format;
}

bool SoundRecorder::setFormat(const SoundFormat& format) {
    if (!IsValidSoundFormat(format)) return false;
    std::lock_guard control(impl_->control);
    if (impl_->worker.joinable()) return false;
    // Ask the server whether it takes the format; without a server there is nothing that could
    // refuse it, and recordings simply stay empty.
    int error = 0;
    if (!OpenRecordStream(format, &error) && error != PA_ERR_CONNECTIONREFUSED &&
        error != PA_ERR_CONNECTIONTERMINATED && error != PA_ERR_ACCESS) {
        return false;
    }
    std::lock_guard lock(impl_->data);
    impl_->format = format;
    return true;
}

SoundRecorder& MainSoundRecorder() {
    static SoundRecorder recorder;
    return recorder;
}

// ---------------------------------------------------------------------------------------------
// Playback

namespace {

struct WavData {
    SoundFormat format;
    ByteView samples;
};

// The PCM format and sample bytes of a WAV file, or nothing when it is not one we can play.
std::optional<WavData> ParseWav(ByteView wav) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
        std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::optional<SoundFormat> format;
    std::size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::uint8_t* chunk = wav.data() + at;
        const std::size_t size = ReadLE<std::uint32_t>(chunk + 4);
        const std::size_t available = wav.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) return std::nullopt;
            const auto tag = ReadLE<std::uint16_t>(chunk + 8);
            if (tag != 1) return std::nullopt;  // PCM only
            format = SoundFormat{ReadLE<std::uint16_t>(chunk + 10),
                                 static_cast<int>(ReadLE<std::uint32_t>(chunk + 12)),
                                 ReadLE<std::uint16_t>(chunk + 22)};
            if (!IsValidSoundFormat(*format)) return std::nullopt;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return std::nullopt;
            // A writer that never patched the size leaves it larger than the file: play what is there.
            std::size_t length = std::min(size, available);
            length -= length % FrameBytes(*format);
            return WavData{*format, wav.subspan(at + 8, length)};
        }
        if (size > available) return std::nullopt;
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// One playback at a time, as a new sound replaces the one playing; the last one is stopped and
// joined when the program ends.
class Playback {
public:
    ~Playback() { stop(); }

    void play(ByteBlock wav) {
        std::lock_guard lock(mutex_);
        stopLocked();
        stopFlag_ = false;
        worker_ = std::thread([this, wav = std::move(wav)] { run(wav); });
    }

    void stop() {
        std::lock_guard lock(mutex_);
        stopLocked();
    }

private:
    void stopLocked() {
        if (!worker_.joinable()) return;
        stopFlag_ = true;
        worker_.join();
    }

    void run(const ByteBlock& wav) {
        const auto data = ParseWav(wav);
        if (!data || data->samples.empty()) return;
        const pa_sample_spec spec = SpecOf(data->format);
        const std::size_t chunk = ChunkBytes(data->format);
        pa_buffer_attr attr{};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(chunk * 10);  // about 200 ms queued
        int error = 0;
        SimpleStream stream(pa_simple_new(nullptr, "Vexcap", PA_STREAM_PLAYBACK, nullptr, "playback",
                                          &spec, nullptr, &attr, &error));
        if (!stream) return;
        for (std::size_t at = 0; at < data->samples.size(); at += chunk) {
            if (stopFlag_.load(std::memory_order_relaxed)) return;
            const std::size_t length = std::min(chunk, data->samples.size() - at);
            if (pa_simple_write(stream.get(), data->samples.data() + at, length, &error) < 0) return;
        }
        if (!stopFlag_.load(std::memory_order_relaxed)) pa_simple_drain(stream.get(), &error);
    }

    std::mutex mutex_;
    std::thread worker_;
    std::atomic<bool> stopFlag_{false};
};

Playback& ThePlayback() {
    static Playback playback;
    return playback;
}

}  // namespace

void PlaySoundBytes(ByteView wav) {
    if (!ParseWav(wav)) return;
    ThePlayback().play(ByteBlock(wav.begin(), wav.end()));
}
