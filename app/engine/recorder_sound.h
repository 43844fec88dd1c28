#pragma once
#include <QString>

#include "app/engine/sound_step.h"

class SoundRecorder;

// The recording's sound from a SoundRecorder: it streams into a scratch WAV file while the
// recording runs ("temp.wav" in the recordings folder, or in the private temporary folder when
// that one takes no file); when the recording ends it is compressed from there in pieces.
class RecorderSound : public SoundStep {
public:
    RecorderSound(SoundRecorder& recorder, QString scratchPath);
    void start() override;
    void stop() override;
    bool pack(const std::function<bool(ByteView)>& write) override;
    void removeScratch() override;

private:
    SoundRecorder& recorder_;
    QString scratchPath_;
    QString usedPath_;  // where the running or last sound went; empty when nowhere
};
