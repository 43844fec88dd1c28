// The recorder and the in-memory player against a real sound server whose default source is the
// monitor of the default sink, so that what is played is what is recorded.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/sound.h"
#include "support/test_util.h"

namespace {

// Default values: when RunProgram gets no finished run, exitCode stays -1, so every check that
// expects exit code 0 fails instead of passing.
struct ProgramResult {
    int exitCode = -1;
    QString output;  // stdout and stderr together
};

// Runs a program and waits up to 30 s; stderr is merged into the output because sox writes its
// stat report there. On timeout or failed start it returns the default result.
ProgramResult RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

// A missing pactl counts as unreachable too, since RunProgram then yields exit code -1.
bool SoundServerReachable() { return RunProgram("pactl", {"info"}).exitCode == 0; }

// A value that sox prints as "Label: value" in its stat report.
double SoxStat(const QString& output, const QString& label) {
    // The label is escaped, so the runs of spaces in labels such as "Rough   frequency" must match
    // exactly. If the label is absent, the result is NaN, which makes every EXPECT_NEAR and
    // EXPECT_GT on it fail.
    const QRegularExpression re(QRegularExpression::escape(label) + R"(:\s*(-?[0-9.]+))");
    const auto match = re.match(output);
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// The samples of channel 1 as values in -1..1.
std::vector<double> FirstChannel(const ByteBlock& wav, const SoundFormat& f) {
    std::vector<double> out;
    // Bytes per frame, e.g. 2 channels of 16 bits give 4. Channel 1 is the first sample of each
    // frame, starting after the 44-byte header; a partial frame at the end is skipped.
    const std::size_t frame = f.channels * f.bitsPerSample / 8;
    for (std::size_t at = 44; at + frame <= wav.size(); at += frame) {
        // 8-bit WAV samples are unsigned around 128 (0 gives -1.0, 255 gives about 0.99); 16-bit
        // ones are signed and divided by 32768.
        out.push_back(f.bitsPerSample == 8 ? (wav[at] - 128) / 128.0
                                           : ReadLE<std::int16_t>(&wav[at]) / 32768.0);
    }
    return out;
}

struct Loudness {
    double rms = 0;        // over the part that is not silent
    double frequency = 0;  // from the zero crossings of that part
};

Loudness Measure(const std::vector<double>& x, int rate) {
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > 0.05) {
            first = std::min(first, i);
            last = i;
        }
    }
    // An empty input (first stays size, last 0) or a single loud sample (first equals last) yields
    // rms 0 and frequency 0.
    if (first >= last) return {};
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = first; i <= last; ++i) {
        sum += x[i] * x[i];
        if (i > first && x[i - 1] < 0 && x[i] >= 0) ++crossings;
    }
    const double n = static_cast<double>(last - first + 1);
    return {std::sqrt(sum / n), crossings * rate / n};
}

// A mono 16-bit sine tone as a WAV file.
ByteBlock ToneWav(double hz, double seconds) {
    // Mono, 44100 Hz, 16 bits. Amplitude 20000 is about 0.61 of full scale, so the sine's RMS is
    // about 0.61 / √2 ≈ 0.43.
    const SoundFormat f{1, 44100, 16};
    ByteBlock samples;
    // The sample count is truncated: 1.0 s gives 44100 samples, 0.5 s gives 22050.
    for (int i = 0; i < static_cast<int>(seconds * f.samplesPerSecond); ++i) {
        AppendLE<std::int16_t>(samples, static_cast<std::int16_t>(
                                            20000 * std::sin(2 * M_PI * hz * i / f.samplesPerSecond)));
    }
    return MakeWavBytes(f, samples);
}

// The fixture fails each test in SetUp when no server answers, and then gtest does not run the
// body. Each test gets a fresh scratch folder.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SoundServerReachable())
            << "no sound server: run under scripts/test.sh or source scripts/session.sh; start_sound";
    }
    ScratchDir dir;
};

// No server is needed here: the defaults are 2 channels, 44100 Hz, 16 bits, not recording.
TEST(SoundFormatTest, NewRecorderHasTheDefaultFormat) {
    SoundRecorder recorder;
    EXPECT_EQ(recorder.format(), (SoundFormat{2, 44100, 16}));
    EXPECT_FALSE(recorder.isRecording());
}

// Checks the 44-byte header: RIFF size is 36 + data. Bytes per second are 22050 × 2 × 8/8 = 44100,
// and block align is 2 × 8/8 = 2.
TEST(SoundFormatTest, WavHeaderDescribesTheFormat) {
    const ByteBlock samples = {1, 2, 3, 4, 5, 6};
    const ByteBlock wav = MakeWavBytes({2, 22050, 8}, samples);
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[4]), 36u + 6u);
    EXPECT_EQ(std::memcmp(&wav[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(ReadLE<std::uint16_t>(&wav[20]), 1);       // PCM
    EXPECT_EQ(ReadLE<std::uint16_t>(&wav[22]), 2);       // channels
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[24]), 22050u);  // rate
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[28]), 44100u);  // bytes per second
    EXPECT_EQ(ReadLE<std::uint16_t>(&wav[32]), 2);       // block align
    EXPECT_EQ(ReadLE<std::uint16_t>(&wav[34]), 8);       // bits
    EXPECT_EQ(std::memcmp(&wav[36], "data", 4), 0);
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[40]), 6u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), wav.begin() + 44));
}

TEST_F(SoundTest, SetFormatAcceptsValidAndRefusesInvalidFormats) {
    struct Case {
        SoundFormat format;
        bool accepted;
    };
    // Accepted cases use 1 or 2 channels, 8 or 16 bits and ordinary rates. Refused ones have 0 or
    // 3 channels, a zero, negative or huge rate, or 0, 12 or 24 bits.
    const Case cases[] = {
        {{1, 8000, 8}, true},    {{1, 11025, 16}, true}, {{2, 22050, 8}, true},
        {{2, 44100, 16}, true},  {{0, 44100, 16}, false}, {{3, 44100, 16}, false},
        {{2, 0, 16}, false},     {{2, -44100, 16}, false}, {{2, 5000000, 16}, false},
        {{2, 44100, 0}, false},  {{2, 44100, 24}, false}, {{2, 44100, 12}, false},
        {{0, 0, 0}, false},
    };
    SoundRecorder recorder;
    for (const Case& c : cases) {
        // Taken anew each round, so a refused format must leave whatever the last accepted case
        // set.
        const SoundFormat before = recorder.format();
        EXPECT_EQ(recorder.setFormat(c.format), c.accepted)
            << c.format.channels << " " << c.format.samplesPerSecond << " " << c.format.bitsPerSample;
        EXPECT_EQ(recorder.format(), c.accepted ? c.format : before);
    }
}

TEST_F(SoundTest, SetFormatIsRefusedWhileRecording) {
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.start(dir.file("temp.wav")));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_FALSE(recorder.setFormat({1, 8000, 8}));
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    // The refused call left the default in place, and once stopped, the same format is accepted.
    EXPECT_EQ(recorder.format(), (SoundFormat{2, 44100, 16}));
    EXPECT_TRUE(recorder.setFormat({1, 8000, 8}));
}

// A tone played into the sink by another program, recorded and saved in each format; sox reads
// the file back.
TEST_F(SoundTest, RecordsAToneInTheConfiguredFormat) {
    const QString tone = dir.file("tone.wav");
    // A 2 s, 440 Hz sine made by sox and played by paplay, a separate client of the server.
    ASSERT_EQ(RunProgram("sox", {"-n", tone, "synth", "2", "sine", "440"}).exitCode, 0);
    // Covers stereo and mono, 8 and 16 bits, and a low rate.
    for (const SoundFormat format : {SoundFormat{2, 44100, 16}, SoundFormat{1, 22050, 8},
                                     SoundFormat{2, 8000, 16}}) {
        SCOPED_TRACE(QString("%1 ch %2 Hz %3 bits").arg(format.channels).arg(format.samplesPerSecond)
                         .arg(format.bitsPerSample).toStdString());
        SoundRecorder recorder;
        ASSERT_TRUE(recorder.setFormat(format));
        const QString path = dir.file("temp.wav");
        ASSERT_TRUE(recorder.start(path));
        // paplay returns only after the tone has played, so stopping right after it keeps the
        // whole tone.
        ASSERT_EQ(RunProgram("paplay", {tone}).exitCode, 0);
        recorder.stop();
        EXPECT_FALSE(recorder.reachedLimit());

        // sox --i reads the header back: channels, rate, bits and then duration in seconds.
        EXPECT_EQ(RunProgram("sox", {"--i", "-c", path}).output.trimmed().toInt(), format.channels);
        EXPECT_EQ(RunProgram("sox", {"--i", "-r", path}).output.trimmed().toInt(), format.samplesPerSecond);
        EXPECT_EQ(RunProgram("sox", {"--i", "-b", path}).output.trimmed().toInt(), format.bitsPerSample);
        const double seconds = RunProgram("sox", {"--i", "-D", path}).output.trimmed().toDouble();
        EXPECT_GE(seconds, 1.9);  // the whole tone
        EXPECT_LT(seconds, 10.0);

        // remix 1 keeps channel 1 only before stat measures frequency and amplitude.
        const ProgramResult stat = RunProgram("sox", {path, "-n", "remix", "1", "stat"});
        ASSERT_EQ(stat.exitCode, 0) << stat.output.toStdString();
        EXPECT_NEAR(SoxStat(stat.output, "Rough   frequency"), 440, 15) << stat.output.toStdString();
        // A mono tone reaches a stereo sink at half its amplitude.
        EXPECT_GT(SoxStat(stat.output, "Maximum amplitude"), 0.4) << stat.output.toStdString();
        EXPECT_GT(SoxStat(stat.output, "RMS     amplitude"), 0.25) << stat.output.toStdString();

        // The file is the recorder's bytes exactly.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const ByteBlock wav = recorder.wavBytes();
        ASSERT_EQ(static_cast<std::size_t>(bytes.size()), wav.size());
        EXPECT_EQ(std::memcmp(bytes.data(), wav.data(), wav.size()), 0);
    }
}

// The WAV file is created afresh at its name: a longer file there is replaced, and a link
// planted there (dangling or not) is replaced too, its target left alone.
TEST_F(SoundTest, StartReplacesWhatHoldsTheNameAndFollowsNoLink) {
    const QString path = dir.file("temp.wav");
    const QString target = dir.file("target");
    const QString missingTarget = dir.file("missing-target");
    // 4 MB is far more than 200 ms of stereo 16-bit sound (about 35 kB), so a file written over
    // without truncation would keep the larger size.
    const QByteArray old(4'000'000, 'x');
    for (const char* kind : {"longer file", "link", "dangling link"}) {
        SCOPED_TRACE(kind);
        // Clears what the previous kind left, so each kind starts from an empty folder.
        QFile::remove(path);
        QFile::remove(target);
        QFile::remove(missingTarget);
        {
            // For "longer file" the old bytes lie at the name itself; for the link kinds they go
            // to target, which the dangling link does not point to.
            QFile file(std::string(kind) == "longer file" ? path : target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        if (std::string(kind) == "link") {
            ASSERT_TRUE(QFile::link(target, path));
        } else if (std::string(kind) == "dangling link") {
            ASSERT_TRUE(QFile::link(missingTarget, path));
        }
        SoundRecorder recorder;
        ASSERT_TRUE(recorder.start(path));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        recorder.stop();
        const ByteBlock wav = recorder.wavBytes();
        EXPECT_GT(wav.size(), 44u);  // the server delivered sound (silence) for those 200 ms
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(QFile(path).size(), static_cast<qint64>(wav.size()));
        EXPECT_EQ(RunProgram("sox", {"--i", "-c", path}).output.trimmed().toInt(), 2);
        if (std::string(kind) != "longer file") {
            // The target keeps its 4 MB and no file appears at missing-target, so start replaced
            // the link rather than writing through it.
            EXPECT_EQ(QFile(target).size(), old.size()) << "the link's target was written";
            EXPECT_FALSE(QFile::exists(missingTarget)) << "a file appeared at the dangling link's target";
        }
    }
}

// The folder does not exist, so start must fail and leave the recorder idle.
TEST_F(SoundTest, StartIntoAMissingFolderFails) {
    SoundRecorder recorder;
    EXPECT_FALSE(recorder.start(dir.file("missing/temp.wav")));
    EXPECT_FALSE(recorder.isRecording());
}

// Capture ends by itself at the WAV limit (here lowered to 0.3 s of sound) and the file stays a
// valid WAV of exactly that many whole frames.
TEST_F(SoundTest, CaptureEndsCleanlyAtTheWavLimit) {
    SoundRecorder recorder;
    // 44100 × 4 × 3 / 10 = 52920 bytes, 0.3 s of stereo 16-bit sound. Adding 2 gives 52922, which
    // is not a multiple of 4, so only 52920 bytes (13230 frames) may be kept.
    const std::uint64_t limit = 44100 * 4 * 3 / 10 + 2;  // not a whole frame: cut to one
    recorder.setDataLimit(limit);
    const QString path = dir.file("temp.wav");
    ASSERT_TRUE(recorder.start(path));
    // 900 ms is three times the limit, so capture runs past it before stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    recorder.stop();
    EXPECT_TRUE(recorder.reachedLimit());
    const ByteBlock wav = recorder.wavBytes();
    ASSERT_EQ(wav.size(), 44 + (limit - 2));
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[4]), 36 + (limit - 2));
    EXPECT_EQ(ReadLE<std::uint32_t>(&wav[40]), limit - 2);
    EXPECT_EQ(RunProgram("sox", {"--i", "-s", path}).output.trimmed().toULongLong(), (limit - 2) / 4);
}

// The file writer on its own: sizes filled in, the limit taken in whole frames.
TEST(WavFileWriterTest, FillsInTheSizesAndStopsAtTheLimit) {
    ScratchDir dir;
    const QString path = dir.file("w.wav");
    // With 2-byte frames, a limit of 11 keeps 10 bytes. Appending 4 bytes fits; of the next 20
    // only 6 fit, so the call returns false and the writer is full; later appends add nothing.
    WavFileWriter writer({1, 8000, 16}, 11);  // 5 whole frames of 2 bytes
    ASSERT_TRUE(writer.create(path));
    EXPECT_TRUE(writer.append(ByteBlock(4, 1)));
    EXPECT_FALSE(writer.append(ByteBlock(20, 2)));
    EXPECT_TRUE(writer.full());
    EXPECT_FALSE(writer.append(ByteBlock(2, 3)));
    ASSERT_TRUE(writer.finish());
    ByteBlock expected(4, 1);
    expected.resize(10, 2);
    EXPECT_EQ(ReadWholeFile(path), MakeWavBytes({1, 8000, 16}, expected));
}

// The second start must drop the first recording's tone: its 300 ms hold only what is heard after
// paplay has finished.
TEST_F(SoundTest, AStartDropsThePreviousRecording) {
    const QString tone = dir.file("tone.wav");
    ASSERT_EQ(RunProgram("sox", {"-n", tone, "synth", "1", "sine", "440"}).exitCode, 0);
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.start(dir.file("temp.wav")));
    ASSERT_EQ(RunProgram("paplay", {tone}).exitCode, 0);
    recorder.stop();
    ASSERT_TRUE(recorder.start(dir.file("temp.wav")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.stop();
    const SoundFormat f = recorder.format();
    // Below 0.01, or 0 when no sample exceeds Measure's 0.05 threshold.
    EXPECT_LT(Measure(FirstChannel(recorder.wavBytes(), f), f.samplesPerSecond).rms, 0.01);
}

TEST_F(SoundTest, PlaySoundBytesPlaysOnceAndReturnsAtOnce) {
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.start(dir.file("temp.wav")));
    // PlaySoundBytes returns at once; the 1600 ms sleep lets the 1 s tone finish while recording.
    PlaySoundBytes(ToneWav(880, 1.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    recorder.stop();
    const SoundFormat f = recorder.format();
    const Loudness heard = Measure(FirstChannel(recorder.wavBytes(), f), f.samplesPerSecond);
    EXPECT_NEAR(heard.frequency, 880, 25);
    // The expected RMS is the tone's 20000 / 32768 / √2 ≈ 0.43, with 0.1 of slack.
    EXPECT_NEAR(heard.rms, 20000 / 32768.0 / std::sqrt(2.0), 0.1);
}

TEST_F(SoundTest, MalformedWavBytesPlayNothing) {
    const ByteBlock good = ToneWav(440, 0.5);
    ByteBlock notPcm = good;
    WriteLE<std::uint16_t>(&notPcm[20], 3);  // float samples
    ByteBlock badChannels = good;
    WriteLE<std::uint16_t>(&badChannels[22], 7);
    ByteBlock noRiff = good;
    noRiff[0] = 'X';
    ByteBlock hugeFmt = good;
    WriteLE<std::uint32_t>(&hugeFmt[16], 0xFFFFFFF0u);
    // The cases are empty, a header cut at 30 bytes, format code 3, 7 channels, a broken RIFF tag,
    // a huge fmt chunk size, and 5000 pseudo-random bytes.
    const ByteBlock cases[] = {
        {}, ByteBlock(good.begin(), good.begin() + 30), notPcm, badChannels, noRiff, hugeFmt,
        PseudoRandomBytes(5000, 7),
    };
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.start(dir.file("temp.wav")));
    for (const ByteBlock& wav : cases) PlaySoundBytes(wav);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    recorder.stop();
    const SoundFormat f = recorder.format();
    // Exactly 0 means Measure found no sample above 0.05 in the whole recording.
    EXPECT_EQ(Measure(FirstChannel(recorder.wavBytes(), f), f.samplesPerSecond).rms, 0.0);
}

// The recorder thread stops while the interface thread reads: no call may tear the recorder's
// state, and the file is complete once stop() has returned.
TEST_F(SoundTest, StartStopAndReadFromTwoThreads) {
    SoundRecorder recorder;
    const QString path = dir.file("temp.wav");
    // Ten rounds in which another thread stops after 30 ms while this one reads the format and
    // bytes.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(recorder.start(path));
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            recorder.stop();
        });
        recorder.format();
        recorder.wavBytes();
        other.join();
        EXPECT_FALSE(recorder.isRecording());
        const ByteBlock wav = recorder.wavBytes();
        // After join the file on disk matches wavBytes, and the data size in the header counts
        // only whole 4-byte frames.
        EXPECT_EQ(QFile(path).size(), static_cast<qint64>(wav.size()));
        EXPECT_EQ((wav.size() - 44) % 4, 0u);  // whole stereo 16-bit frames
        EXPECT_EQ(ReadLE<std::uint32_t>(&wav[40]), wav.size() - 44);
    }
}

// With no server the recording still yields a valid WAV file, without samples.
TEST(SoundWithoutServerTest, RecordingGivesAnEmptyValidWav) {
    ScratchDir dir;
    // qgetenv gives a null array when the variable is unset, which lets the end restore absence
    // rather than an empty value.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Points the client at a socket that does not exist, so no server can be reached.
    qputenv("PULSE_SERVER", QByteArray("unix:") + dir.file("no-such-socket").toUtf8());
    SoundRecorder recorder;
    EXPECT_TRUE(recorder.setFormat({1, 22050, 16}));  // nothing there could refuse it
    const QString path = dir.file("temp.wav");
    ASSERT_TRUE(recorder.start(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    recorder.stop();
    if (saved.isNull()) qunsetenv("PULSE_SERVER"); else qputenv("PULSE_SERVER", saved);

    // 44 bytes is the header alone; sox reads 0 samples and the rate set before start.
    EXPECT_EQ(QFile(path).size(), 44);
    EXPECT_EQ(RunProgram("sox", {"--i", "-s", path}).output.trimmed(), "0");
    EXPECT_EQ(RunProgram("sox", {"--i", "-r", path}).output.trimmed(), "22050");
}

}  // namespace
