#pragma once
#include <QString>

#include "app/engine/sound_step.h"

class SoundRecorder;

// The recording's sound from a SoundRecorder: saved as a scratch WAV file when the recording
// ends, read back and compressed.
class RecorderSound : public SoundStep {
public:
    RecorderSound(SoundRecorder& recorder, QString scratchPath);
    void start() override;
    ByteBlock stopAndPack() override;
    void removeScratch() override;

    // The scratch file of the recordings made by this program: "temp.wav" in the recordings folder.
    static QString defaultScratchPath();

private:
    SoundRecorder& recorder_;
    QString scratchPath_;
};
