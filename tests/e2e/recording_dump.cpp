// recording_dump FILE OUTDIR: reads a recording the way the player does and writes the screen
// its last frame rebuilds (OUTDIR/last.bmp) and its sound (OUTDIR/sound.wav); prints
// "frames N blocks B duration MS width W height H". Exit code 1 when the file is damaged.
#include <QCoreApplication>
#include <cstdio>

#include "platform/files.h"
#include "recording_format/recording_reader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: recording_dump FILE OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const ByteBlock file = ReadWholeFile(QString::fromLocal8Bit(argv[1]));
    RecordingReader reader(file);
    if (!reader.isRecording()) {
        std::fprintf(stderr, "not a recording (%d marker pieces)\n", reader.markerPieces());
        return 1;
    }
    ByteBlock last;
    RebuildSummary summary;
    const ReadStatus status = RebuildRecording(
        reader,
        [&](const FrameHeader&, const ScreenPicture& picture) {
            last.assign(picture.bytes().begin(), picture.bytes().end());
        },
        &summary);
    if (!status.ok()) {
        std::fprintf(stderr, "damaged: %s\n", status.message().c_str());
        return 1;
    }
    if (!last.empty()) WriteWholeFile(outDir + "/last.bmp", last);
    WriteWholeFile(outDir + "/sound.wav", reader.sound());
    std::printf("frames %zu blocks %zu duration %d width %d height %d\n", summary.frames, summary.blocks,
                summary.tail.durationMs, summary.tail.width(), summary.tail.height());
    return 0;
}
