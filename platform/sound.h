#pragma once
// Sound: recording from the default source and playing WAV bytes held in memory. Both talk to
// the sound server (PulseAudio or PipeWire) on threads of their own, so no caller ever waits
// on the server.
#include <QString>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "platform/files.h"

struct SoundFormat {
    int channels = 2;
    int samplesPerSecond = 44100;
    int bitsPerSample = 16;
    bool operator==(const SoundFormat&) const = default;
};

// True for the formats the recorder can take: 1 or 2 channels, 8 or 16 bits, 1000 to 192000
// samples per second.
bool IsValidSoundFormat(const SoundFormat& format);

// The largest data chunk a WAV file can describe: its RIFF size field (36 + data) is 32 bits.
inline constexpr std::uint64_t kMaxWavDataBytes = 0xFFFF'FFFFull - 36;

// A PCM WAV file written as its samples come: the header first with the sizes left open, the
// samples appended, the sizes filled in at the end. The file is created afresh (a link planted
// at its name is replaced, never followed). Samples past `maxDataBytes` (cut to whole sample
// frames) are not taken: the file stays a valid WAV.
class WavFileWriter {
public:
    explicit WavFileWriter(SoundFormat format, std::uint64_t maxDataBytes = kMaxWavDataBytes);
    bool create(const QString& path);
    // Appends what fits under the limit. False once the limit is reached or a write failed.
    bool append(ByteView samples);
    bool finish();  // fills in the sizes and closes; false when any write failed
    bool full() const { return full_; }
    std::uint64_t dataBytes() const { return dataBytes_; }

private:
    SoundFormat format_;
    std::uint64_t maxDataBytes_;
    std::uint64_t dataBytes_ = 0;
    bool full_ = false;
    ScratchFile file_;
};

// The recorder control. Thread-safe: one thread may start it while another stops it.
// The sound goes to a WAV file as it is captured, so a long recording holds no more memory than
// a short one. When no sound server can be reached, recording still works: it yields a valid
// WAV file that holds no samples.
class SoundRecorder {
public:
    SoundRecorder();
    ~SoundRecorder();  // stops a running recording
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Starts a new recording from the default source into a WAV file at `wavPath` (WavFileWriter).
    // Recording begins at once (the server connection is made on the recorder's own thread).
    // False, and nothing recorded, when the file cannot be created.
    bool start(const QString& wavPath);
    // Ends the recording; returns when the recorder's thread has stopped and the WAV file is
    // complete. Capture also ends by itself once the file reaches the WAV format's 4 GiB limit.
    void stop();
    bool isRecording() const;
    // Whether the last recording ended at the WAV format's size limit.
    bool reachedLimit() const;
    // The WAV file of the last recording read back (its path is the caller's).
    ByteBlock wavBytes() const;

    SoundFormat format() const;
    // False (and the format unchanged) when the format is not valid or the sound server refuses
    // it. Not allowed while recording (false).
    bool setFormat(const SoundFormat& format);

    // For tests: the limit of the WAV data the next recordings take.
    void setDataLimit(std::uint64_t maxDataBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The recorder of this run (the main window's control), created on first use.
SoundRecorder& MainSoundRecorder();

// The complete PCM WAV file (44-byte header) for the given samples.
ByteBlock MakeWavBytes(const SoundFormat& format, ByteView samples);

// Plays a WAV file (PCM, 8 or 16 bits, 1 or 2 channels) held in memory once, on a thread of its
// own, and returns at once. A new sound replaces one still playing. An empty or malformed block
// plays nothing (and leaves a playing sound alone). Playback ends when the program ends.
void PlaySoundBytes(ByteView wav);

// Called on the playback's own thread when a sound started by PlaySoundStream has ended: `played`
// when all of it was played to the sound server's end, else false with what went wrong (not a
// WAV file that can be played, no sound server, data that could not be read).
using SoundFinished = std::function<void(bool played, const std::string& problem)>;

// Plays a WAV file that `source` gives piece by piece, as PlaySoundBytes does, without holding
// it: the source is read on the playback's thread as the sound goes on. A new sound replaces
// one still playing (whose `finished` is then not called).
void PlaySoundStream(ByteSource source, SoundFinished finished);
