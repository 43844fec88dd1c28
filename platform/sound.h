#pragma once
// Sound: recording from the default source and playing WAV bytes held in memory. Both talk to
// the sound server (PulseAudio or PipeWire) on threads of their own, so no caller ever waits
// on the server.
#include <QString>
#include <memory>

#include "platform/bytes.h"

struct SoundFormat {
    int channels = 2;
    int samplesPerSecond = 44100;
    int bitsPerSample = 16;
    bool operator==(const SoundFormat&) const = default;
};

// True for the formats the recorder can take: 1 or 2 channels, 8 or 16 bits, 1000 to 192000
// samples per second.
bool IsValidSoundFormat(const SoundFormat& format);

// The recorder control. Thread-safe: one thread may start it while another stops and saves it.
// When no sound server can be reached, recording still works: it yields a valid WAV file that
// holds no samples.
class SoundRecorder {
public:
    SoundRecorder();
    ~SoundRecorder();  // stops a running recording
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Starts a new recording from the default source, dropping what an earlier one held.
    // Recording begins at once (the server connection is made on the recorder's own thread).
    void start();
    // Ends the recording; returns when the recorder's thread has stopped. What was recorded stays
    // until the next start.
    void stop();
    bool isRecording() const;
    // Writes everything recorded since the last start as one PCM WAV file in the current format,
    // replacing an existing file. False when the file could not be written.
    bool saveWav(const QString& path) const;
    // The same WAV file as bytes.
    ByteBlock wavBytes() const;

    SoundFormat format() const;
    // False (and the format unchanged) when the format is not valid or the sound server refuses
    // it. Not allowed while recording (false).
    bool setFormat(const SoundFormat& format);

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
