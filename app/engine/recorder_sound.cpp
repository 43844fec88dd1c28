#include "app/engine/recorder_sound.h"

#include "platform/compression.h"
#include "platform/files.h"
#include "platform/sound.h"

namespace {

// Read and compressed this much at a time: memory stays the same whatever the sound's length.
constexpr std::size_t kPackPieceBytes = 4u << 20;

}  // namespace

RecorderSound::RecorderSound(SoundRecorder& recorder, QString scratchPath)
    : recorder_(recorder), scratchPath_(std::move(scratchPath)) {}

void RecorderSound::start() {
    usedPath_ = scratchPath_;
    if (recorder_.start(usedPath_)) return;
    // The recordings folder takes no file (gone, read-only): the private folder keeps the sound.
    usedPath_ = TempFolder() + QStringLiteral("temp.wav");
    if (!recorder_.start(usedPath_)) usedPath_.clear();
}

void RecorderSound::stop() { recorder_.stop(); }

bool RecorderSound::pack(const std::function<bool(ByteView)>& write) {
    const std::int64_t size = usedPath_.isEmpty() ? -1 : FileSize(usedPath_);
    if (size < 0) {
        // No sound file at all: the recording gets a valid WAV without samples.
        return write(CompressBytes(MakeWavBytes(recorder_.format(), {})));
    }
    CompressStream packed(std::uint64_t(size), write);
    const bool read = ReadFileInPieces(usedPath_, kPackPieceBytes,
                                       [&packed](ByteView piece) { return packed.add(piece); });
    return packed.finish() && read;
}

void RecorderSound::removeScratch() {
    if (!usedPath_.isEmpty()) RemoveFile(usedPath_);
}
