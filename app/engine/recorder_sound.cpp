#include "app/engine/recorder_sound.h"

#include "platform/compression.h"
#include "platform/files.h"
#include "platform/sound.h"

RecorderSound::RecorderSound(SoundRecorder& recorder, QString scratchPath)
    : recorder_(recorder), scratchPath_(std::move(scratchPath)) {}

QString RecorderSound::defaultScratchPath() {
    return ProgramFolder() + QStringLiteral("/录象文件/temp.wav");
}

void RecorderSound::start() { recorder_.start(); }

ByteBlock RecorderSound::stopAndPack() {
    recorder_.stop();
    ByteBlock wav;
    if (recorder_.saveWav(scratchPath_)) wav = ReadWholeFile(scratchPath_);
    // The scratch folder may be gone or full: the sound is still in memory, so keep it.
    if (wav.empty()) wav = recorder_.wavBytes();
    return CompressBytes(wav);
}

void RecorderSound::removeScratch() { RemoveFile(scratchPath_); }
