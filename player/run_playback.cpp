#include "player/run_playback.h"

#include <QString>
#include <cstdio>
#include <optional>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/picture.h"
#include "platform/program.h"
#include "platform/sound.h"
#include "player/player_globals.h"
#include "player/player_layout.h"
#include "player/player_window.h"
#include "player/pointer_image.h"
#include "recording_format/frame_reader.h"
#include "recording_format/recording_reader.h"
#include "recording_format/screen_picture.h"

namespace {

constexpr int kDamagedExitCode = 2;

void Check(const ReadStatus& status) {
    if (!status.ok()) ReportDamagedRecording(status.message());
}

// Spins until the playback clock reaches `frameTimeMs`, letting window events through; ends
// the program once the close was asked for. The close test and one round of events come
// first even when the frame is already late.
void WaitForFrameTime(std::int32_t playbackStartMs, std::int32_t frameTimeMs) {
    for (;;) {
        if (Player().closeRequested == 1) EndProgram(0);
        ProcessEvents();
        if (std::int64_t(ElapsedMs(playbackStartMs, UptimeMs())) - frameTimeMs >= 0) return;
    }
}

}  // namespace

void ReportDamagedRecording(const std::string& what) {
    RestoreCursor();
    std::fprintf(stderr, "vexcap-player: the recording is damaged: %s\n", what.c_str());
    ShowMessage(QStringLiteral("录像文件已损坏，无法继续播放。\n") + QString::fromStdString(what), kMessageError);
    EndProgram(kDamagedExitCode);
}

void RunPlayback(PlayerWindow& window) {
    PlayerGlobals& player = Player();
    PlayerCanvas& canvas = window.canvas();
    PlaybackProgressBar& progress = window.panel().progressBar();

    // The sound plays on its own from here to the end of the program.
    PlaySoundBytes(player.playerSound);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    const std::optional<Picture> pointerPicture = LoadPicture(PointerImageBytes());
    // The tail is the last video piece (a split always yields one).
    const std::size_t n = player.playerBlocks.size();
    RecordingTail tail;
    Check(ReadRecordingTail(player.playerBlocks.back(), tail));
    progress.setMaxPosition(FloorSeconds(tail.durationMs));
    window.panel().totalTimeLabel().setCaption(QStringLiteral("总时间：") +
                                               MinutesSecondsText(progress.maxPosition()));
    // The canvas takes the recorded screen's size.
    canvas.resize(tail.width(), tail.height());
    // Centred on the maximised window (the resize that maximising brings centres it again).
    window.centreCanvas(window.expectedSize());
    // All black at the start, at the size read back from the canvas.
    ScreenPicture screenPicture(tail.screenHeader, canvas.width(), canvas.height());
    const std::int32_t playbackStartMs = UptimeMs();

    for (std::size_t b = 0; b + 1 < n; ++b) {
        // A block that does not decompress holds no frame and is passed over.
        ProcessEvents();
        const ByteBlock block = DecompressFrameBlock(player.playerBlocks[b]);
        FrameReader frames(block);
        // One frame at a time until the block is used up.
        while (!frames.atEnd()) {
            ProcessEvents();
            FrameHeader header;
            Check(frames.readFrameHeader(header));
            for (int r = 0; r < header.runCount; ++r) {
                ProcessEvents();
                PixelRun run;
                ByteView runBytes;
                Check(frames.readPixelRun(run, runBytes));
                Check(screenPicture.applyRun(run, runBytes));
            }
            // The whole picture, then the pointer at the recorded place.
            canvas.drawPictureBytes(screenPicture.bytes(), canvas.width(), canvas.height());
            if (pointerPicture) canvas.drawPicture(*pointerPicture, header.pointerX, header.pointerY);
            canvas.repaint();
            progress.setPosition(TruncatedSeconds(header.frameTimeMs));
            window.panel().currentTimeLabel().setCaption(MinutesSecondsText(progress.position()));
            WaitForFrameTime(playbackStartMs, header.frameTimeMs);
        }
    }
    // After the last block, at once; the sound stops with the program.
    EndProgram(0);
}
