// Sound through the PulseAudio simple API (PulseAudio and PipeWire servers alike). Every blocking
// call to the server happens on a thread owned by this file, never on the caller's.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sound.h"

namespace {

// Short reads and writes keep stop() and program end responsive (about 20 ms of sound each).
constexpr int kChunkMs = 20;

// Any bitsPerSample other than 8 becomes signed 16-bit little-endian, while 8 bits map to unsigned
// samples; these are the two sample types PCM WAV files hold.
pa_sample_spec SpecOf(const SoundFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<std::uint32_t>(format.samplesPerSecond);
    spec.channels = static_cast<std::uint8_t>(format.channels);
    return spec;
}

// Bytes of one sample frame: channels times bytes per sample, e.g. 2 channels of 16 bits make 4
// bytes.
std::size_t FrameBytes(const SoundFormat& format) {
    return static_cast<std::size_t>(format.channels * format.bitsPerSample / 8);
}

// kChunkMs of sound in whole frames, at least one frame. At 44100 Hz stereo 16-bit: 44100 * 20 /
// 1000 = 882 frames, times 4 bytes = 3528 bytes; at 1000 Hz mono 8-bit it is 20 bytes.
std::size_t ChunkBytes(const SoundFormat& format) {
    const auto frames = std::max<std::size_t>(1, static_cast<std::size_t>(format.samplesPerSecond) * kChunkMs / 1000);
    return frames * FrameBytes(format);
}

// Lets unique_ptr free a stream with pa_simple_free, so every return path of the recorder and the
// player closes its server connection.
struct SimpleCloser {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using SimpleStream = std::unique_ptr<pa_simple, SimpleCloser>;

// fragsize of one chunk makes the server deliver about kChunkMs at a time, so each pa_simple_read
// returns quickly; the -1 fields leave the rest to the server. Returns null with *error set when
// no stream could be made; setFormat uses it as a probe.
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

// These bounds keep FrameBytes between 1 and 4 and ChunkBytes at 20 frames or more.
bool IsValidSoundFormat(const SoundFormat& format) {
    return (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSecond >= 1000 && format.samplesPerSecond <= 192000;
}

// The 44-byte header: the RIFF size (36 + data) counts everything after the first 8 bytes, and the
// fmt chunk is 16 bytes. With no samples, this is the placeholder that WavFileWriter::create
// writes and finish patches.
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
    // Byte rate: samples per second times bytes per frame, e.g. 44100 * 4 = 176400.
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

// Resets the counters so that a writer can be reused, then writes the header with both sizes zero.
// False when the create or the header write fails.
bool WavFileWriter::create(const QString& path) {
    dataBytes_ = 0;
    full_ = false;
    return file_.create(path) && file_.append(MakeWavBytes(format_, {}));
}

// room is what is left under the frame-aligned limit. A chunk that reaches it exactly also marks
// the writer full. Example: limit 10000, 9000 written, a chunk of 3528 gives room 1000; 1000 bytes
// are written and the call returns false.
bool WavFileWriter::append(ByteView samples) {
    if (full_ || !file_.isOpen()) return false;
    const std::uint64_t room = maxDataBytes_ - dataBytes_;
    if (samples.size() >= room) {
        full_ = true;
        samples = samples.first(std::size_t(room));
    }
    // dataBytes_ counts only samples whose append reported success.
    if (!file_.append(samples)) return false;
    dataBytes_ += samples.size();
    return !full_;
}

// Patches the two size fields that MakeWavBytes left at offsets 4 and 40. It is called only after
// the writer thread has been joined, so no append runs at the same time.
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

// control serializes start, stop and setFormat. data guards the format, path, writer, limit and
// reachedLimit, which are shared with the worker thread. Code that takes both locks takes control
// first.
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

    // Runs on the worker thread, so start never waits for the server. Each pass blocks for about
    // one chunk, then appends under the data lock. stopFlag is checked between chunks, so stop
    // waits about one chunk at most.
    void run(SoundFormat recordFormat) {
        int error = 0;
        SimpleStream stream = OpenRecordStream(recordFormat, &error);
        // The file keeps its zero-size header; stopWorker still finishes it, giving a valid empty
        // WAV file.
        if (!stream) return;  // no server: the recording stays empty
        ByteBlock chunk(ChunkBytes(recordFormat));
        while (!stopFlag.load(std::memory_order_relaxed)) {
            if (pa_simple_read(stream.get(), chunk.data(), chunk.size(), &error) < 0) return;
            std::lock_guard lock(data);
            // Ends at the WAV limit (or when the disk takes no more): what is there stays valid.
            if (!wav->append(chunk)) return;
        }
    }

    // The join comes before finish, so the sizes are patched only after the last append.
    // reachedLimit is read from the writer before it closes.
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

// A running recording is stopped and its file completed first. The format is copied under the data
// lock and handed to the thread by value.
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
        // On failure, the writer and path are cleared, so wavBytes gives an empty WAV file of the
        // current format.
        if (!impl_->wav->create(wavPath)) {
            impl_->wav.reset();
            impl_->wavPath.clear();
            return false;
        }
    }
    impl_->stopFlag = false;
    // The raw Impl pointer stays valid: the destructor calls stop, which joins the thread before
    // impl_ is destroyed.
    impl_->worker = std::thread([impl = impl_.get(), recordFormat] { impl->run(recordFormat); });
    return true;
}

void SoundRecorder::stop() {
    std::lock_guard control(impl_->control);
    impl_->stopWorker();
}

// This stays true after the worker has ended by itself (limit reached, read error, no server),
// until stop joins it.
bool SoundRecorder::isRecording() const {
    std::lock_guard control(impl_->control);
    return impl_->worker.joinable();
}

bool SoundRecorder::reachedLimit() const {
    std::lock_guard lock(impl_->data);
    return impl_->reachedLimit;
}

// While a recording runs, the file's header sizes are still zero; they are filled in only by stop.
ByteBlock SoundRecorder::wavBytes() const {
    std::lock_guard lock(impl_->data);
    if (impl_->wavPath.isEmpty()) return MakeWavBytes(impl_->format, {});
    return ReadWholeFile(impl_->wavPath);
}

// Takes effect at the next start, where the writer is built with this limit.
void SoundRecorder::setDataLimit(std::uint64_t maxDataBytes) {
    std::lock_guard lock(impl_->data);
    impl_->dataLimit = maxDataBytes;
}

SoundFormat SoundRecorder::format() const {
    std::lock_guard lock(impl_->data);
    return impl_->format;
}

// The probe stream is a temporary, freed at once. Connection and access errors are accepted (no
// server to refuse); any other error, such as an unsupported spec, keeps the old format.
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

// Built on the first call and destroyed at exit; its destructor stops a running recording.
SoundRecorder& MainSoundRecorder() {
    static SoundRecorder recorder;
    return recorder;
}

// ---------------------------------------------------------------------------------------------
// Playback

namespace {

// Pulls exactly the bytes asked for, unless the source ends or fails first.
class Puller {
public:
    // Holds a reference, so the source must outlive the Puller.
    explicit Puller(const ByteSource& source) : source_(source) {}
    // Loops because a source may return fewer bytes than asked. A zero ends it and a negative
    // value fails it; both stick, so later pulls return 0 at once. Example: asked for 8, the
    // source gives 5 then 0, so it returns 5.
    std::size_t pull(std::uint8_t* into, std::size_t count) {
        std::size_t got = 0;
        while (got < count && !ended_ && !failed_) {
            const std::ptrdiff_t n = source_({into + got, count - got});
            if (n < 0) failed_ = true;
            if (n == 0) ended_ = true;
            if (n > 0) got += std::size_t(n);
        }
        return got;
    }
    bool failed() const { return failed_; }

private:
    const ByteSource& source_;
    bool ended_ = false;
    bool failed_ = false;
};

struct StreamedWav {
    SoundFormat format;
    std::uint64_t dataBytes = 0;  // as the header says; the data may end sooner
};

// Reads a WAV file's header from the stream up to the first sample; the chunks before the data
// are read and dropped, so nothing but the format chunk is held.
std::optional<StreamedWav> ReadWavHeader(Puller& in, std::string& problem) {
    // RIFF, a size field that is not checked, then WAVE.
    std::uint8_t head[12];
    if (in.pull(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        problem = in.failed() ? "the sound data could not be read" : "the sound is not a WAV file";
        return std::nullopt;
    }
    std::optional<SoundFormat> format;
    // Each chunk has an 8-byte header of id and size, and its body is padded to an even length: a
    // size of 17 takes 18 bytes.
    for (;;) {
        std::uint8_t chunk[8];
        if (in.pull(chunk, 8) != 8) break;
        const std::uint32_t size = ReadLE<std::uint32_t>(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any fmt chunk cannot be played.
            if (!format) break;
            return StreamedWav{*format, size};
        }
        const std::uint64_t length = std::uint64_t(size) + (size & 1);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t fmt[64];
            // Format bodies longer than 16 bytes (up to 64) are read whole, and their extra fields
            // are ignored.
            if (size < 16 || length > sizeof fmt || in.pull(fmt, length) != length) break;
            if (ReadLE<std::uint16_t>(fmt) != 1) break;  // PCM only
            // Channels at offset 2, sample rate at 4, bits per sample at 14.
            format = SoundFormat{ReadLE<std::uint16_t>(fmt + 2), static_cast<int>(ReadLE<std::uint32_t>(fmt + 4)),
                                 ReadLE<std::uint16_t>(fmt + 14)};
            if (!IsValidSoundFormat(*format)) break;
            continue;
        }
        // Other chunks are skipped in 4096-byte pieces, so a large chunk costs no memory.
        std::uint8_t skipped[4096];
        std::uint64_t left = length;
        while (left > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof skipped));
            if (in.pull(skipped, n) != n) break;
            left -= n;
        }
        if (left > 0) break;
    }
    // Every break lands here; the message depends on whether the source failed or the data was
    // malformed.
    problem = in.failed() ? "the sound data could not be read" : "the sound is not a PCM WAV file that can be played";
    return std::nullopt;
}

// One playback at a time, as a new sound replaces the one playing; the last one is stopped and
// joined when the program ends.
class Playback {
public:
    ~Playback() { stop(); }

    // The previous worker is joined with stopFlag_ set, so its finished is skipped. The flag is
    // cleared only after that join.
    void play(ByteSource source, SoundFinished finished) {
        std::lock_guard lock(mutex_);
        stopLocked();
        stopFlag_ = false;
        worker_ = std::thread([this, source = std::move(source), finished = std::move(finished)] {
            std::string problem;
            const bool played = run(source, problem);
            // Runs on the worker thread; it is skipped when the sound was stopped, by a new sound
            // or by program end.
            if (finished && !stopFlag_.load(std::memory_order_relaxed)) finished(played, problem);
        });
    }

    void stop() {
        std::lock_guard lock(mutex_);
        stopLocked();
    }

private:
    // The join can wait for one write or pull, or for a drain in progress.
    void stopLocked() {
        if (!worker_.joinable()) return;
        stopFlag_ = true;
        worker_.join();
    }

    bool run(const ByteSource& source, std::string& problem) {
        Puller in(source);
        const std::optional<StreamedWav> wav = ReadWavHeader(in, problem);
        if (!wav) return false;
        const std::size_t frame = FrameBytes(wav->format);
        ByteBlock chunk(ChunkBytes(wav->format));
        // Rounded down to whole frames: 10 data bytes with 4-byte frames play 8. Empty data counts
        // as played without reaching the server.
        std::uint64_t left = wav->dataBytes - wav->dataBytes % frame;
        if (left == 0) return true;
        const pa_sample_spec spec = SpecOf(wav->format);
        pa_buffer_attr attr{};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
        // Ten chunks; at 44100 Hz stereo, 35280 bytes.
        attr.tlength = static_cast<std::uint32_t>(chunk.size() * 10);  // about 200 ms queued
        int error = 0;
        SimpleStream stream(pa_simple_new(nullptr, "Vexcap", PA_STREAM_PLAYBACK, nullptr, "playback",
                                          &spec, nullptr, &attr, &error));
        if (!stream) {
            problem = std::string("no sound server: ") + pa_strerror(error);
            return false;
        }
        while (left > 0) {
            if (stopFlag_.load(std::memory_order_relaxed)) return false;
            const std::size_t want = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
            // A writer that never patched the size leaves it larger than the data: play what is there.
            std::size_t got = in.pull(chunk.data(), want);
            // A partial frame at the end of a short read is dropped: 7 bytes with 4-byte frames
            // write 4.
            got -= got % frame;
            if (got > 0 && pa_simple_write(stream.get(), chunk.data(), got, &error) < 0) {
                problem = std::string("the sound server stopped taking the sound: ") + pa_strerror(error);
                return false;
            }
            left -= got;
            // A short pull means the source ended or failed; nothing more is read.
            if (got < want) break;
        }
        if (stopFlag_.load(std::memory_order_relaxed)) return false;
        // Waits until the queued sound has played, so freeing the stream does not cut off its end.
        // Errors here are not reported.
        pa_simple_drain(stream.get(), &error);
        // Reported only after what was read has been played.
        if (in.failed()) {
            problem = "the sound data is damaged; it was played up to the damage";
            return false;
        }
        return true;
    }

    std::mutex mutex_;
    std::thread worker_;
    std::atomic<bool> stopFlag_{false};
};

// Static, so its destructor stops and joins the playback at program end.
Playback& ThePlayback() {
    static Playback playback;
    return playback;
}

}  // namespace

// The bytes are copied into a shared block, so the caller's view may go away once this returns.
// The probe and play each get their own copy of the reader, with its own position, so probing does
// not advance the playback.
void PlaySoundBytes(ByteView wav) {
    const auto held = std::make_shared<const ByteBlock>(wav.begin(), wav.end());
    // Returns 0 once the block is used up, which ends the Puller.
    const auto reader = [held, at = std::size_t(0)](std::span<std::uint8_t> into) mutable {
        const std::size_t n = std::min(into.size(), held->size() - at);
        if (n > 0) std::memcpy(into.data(), held->data() + at, n);
        at += n;
        return std::ptrdiff_t(n);
    };
    // A block that is no WAV file leaves a sound that is playing alone.
    const ByteSource probeSource = reader;
    Puller probe(probeSource);
    std::string problem;
    if (!ReadWavHeader(probe, problem)) return;
    ThePlayback().play(reader, {});
}

// There is no probe here: a bad header replaces the playing sound and is reported through
// finished.
void PlaySoundStream(ByteSource source, SoundFinished finished) {
    ThePlayback().play(std::move(source), std::move(finished));
}
