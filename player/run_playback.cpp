#include "player/run_playback.h"

#include <QString>
#include <cstdio>
#include <optional>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/picture.h"
#include "platform/program.h"
#include "platform/sound.h"
#include "player/block_prefetcher.h"
#include "player/player_globals.h"
#include "player/player_layout.h"
#include "player/player_window.h"
#include "player/pointer_image.h"
#include "recording_format/frame_reader.h"
#include "recording_format/screen_picture.h"

namespace {

constexpr int kDamagedExitCode = 2;
// While frames are behind their time they are applied back to back; window events still get
// through at least this often.
constexpr std::int32_t kEventIntervalMs = 15;
// The longest single wait; anything that matters sooner (a block made ready, the sound's end,
// a window event) wakes it earlier.
constexpr int kLongestWaitMs = 1000;

void EndIfCloseAsked() {
    if (Player().closeRequested == 1) EndProgram(0);
}

// Waits, letting window events through, until the playback clock reaches `timeMs`; ends the
// program once the close was asked for. The close test and one round of events come first
// even when the time has passed.
void WaitForFrameTime(std::int32_t playbackStartMs, std::int32_t timeMs) {
    for (;;) {
        EndIfCloseAsked();
        const std::int64_t remaining = std::int64_t(timeMs) - ElapsedMs(playbackStartMs, UptimeMs());
        if (remaining <= 0) {
            ProcessEvents();
            EndIfCloseAsked();
            return;
        }
        WaitForEvents(int(std::min<std::int64_t>(remaining, kLongestWaitMs)));
    }
}

PrefetchedBlock WaitForBlock(BlockPrefetcher& blocks) {
    for (;;) {
        EndIfCloseAsked();
        if (std::optional<PrefetchedBlock> block = blocks.take()) return std::move(*block);
        WaitForEvents(kLongestWaitMs);
    }
}

void WaitForSoundEnd() {
    for (;;) {
        EndIfCloseAsked();
        if (Player().soundFinished) return;
        WaitForEvents(kLongestWaitMs);
    }
}

// Posts a call to the player's thread: it runs at its next round of events and wakes a wait.
void PostToPlayer(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

// The sound plays on its own thread, read from the file as it goes. A sound part that cannot be
// played is passed over with a line on standard error; the picture plays all the same.
void StartSound(PlayerWindow& window) {
    PlayerGlobals& player = Player();
    const ReadStatus playable = CheckSoundPart(*player.recording, player.plan.sound);
    if (!playable.ok()) {
        std::fprintf(stderr, "vexcap-player: the sound is passed over: %s\n", playable.message().c_str());
        player.soundFinished = true;
        return;
    }
    PlaySoundStream(SoundSource(player.recording, player.plan.sound),
                    [&window](bool played, const std::string& problem) {
                        if (!played) std::fprintf(stderr, "vexcap-player: the sound is passed over: %s\n", problem.c_str());
                        PostToPlayer(&window, [] { Player().soundFinished = true; });
                    });
}

// The picture, then the pointer at its place, on the canvas at once; the panel shows the time.
void ShowFrame(PlayerWindow& window, const ScreenPicture& picture, const std::optional<Picture>& pointer,
               const FrameHeader& header) {
    PlayerCanvas& canvas = window.canvas();
    canvas.drawPictureBytes(picture.bytes(), canvas.width(), canvas.height());
    if (pointer) canvas.drawPicture(*pointer, header.pointerX, header.pointerY);
    canvas.repaint();
}

void ShowTime(PlayerWindow& window, std::int32_t frameTimeMs) {
    PlaybackProgressBar& progress = window.panel().progressBar();
    progress.setPosition(TruncatedSeconds(frameTimeMs));
    window.panel().currentTimeLabel().setCaption(MinutesSecondsText(progress.position()));
}

}  // namespace

QString DamageMessage(std::int32_t fromMs) {
    return QStringLiteral("录像文件已损坏，从 %1 起的内容无法播放。").arg(MinutesSecondsText(TruncatedSeconds(fromMs)));
}

void ReportDamagedRecording(const std::string& what, std::int32_t fromMs) {
    RestoreCursor();
    std::fprintf(stderr, "vexcap-player: the recording is damaged after %d ms: %s\n", fromMs, what.c_str());
    ShowMessage(DamageMessage(fromMs), kMessageError);
    EndProgram(kDamagedExitCode);
}

void RunPlayback(PlayerWindow& window) {
    PlayerGlobals& player = Player();
    PlayerCanvas& canvas = window.canvas();
    PlaybackProgressBar& progress = window.panel().progressBar();

    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    const std::optional<Picture> pointerPicture = LoadPicture(PointerImageBytes());
    // The tail: the last piece of the video part.
    RecordingTail tail;
    if (const ReadStatus status = ReadRecordingTail(*player.recording, player.plan.tail, tail); !status.ok()) {
        ReportDamagedRecording(status.message(), 0);
    }
    progress.setMaxPosition(FloorSeconds(tail.durationMs));
    window.panel().totalTimeLabel().setCaption(QStringLiteral("总时间：") + MinutesSecondsText(progress.maxPosition()));
    // The canvas takes the recorded screen's size.
    canvas.resize(tail.width(), tail.height());
    // Centred on the maximised window (the resize that maximising brings centres it again).
    window.centreCanvas(window.expectedSize());
    // All black at the start, at the size read back from the canvas.
    ScreenPicture screenPicture(tail.screenHeader, canvas.width(), canvas.height());
    // The blocks are decompressed one ahead on a worker; the first one from now on.
    BlockPrefetcher blocks(player.recording, player.plan.blocks(),
                           [&window] { PostToPlayer(&window, [] {}); });
    // The window's first paint (the panel's fonts, the maximising) is over before the clock starts,
    // and the sound starts with the clock: the first frame is not held back by them.
    ProcessEvents();
    // The sound plays on its own from here.
    StartSound(window);
    const std::int32_t playbackStartMs = UptimeMs();

    std::int32_t playedMs = 0;  // the time of the last frame read whole: damage comes after it
    const auto check = [&playedMs](const ReadStatus& status) {
        if (!status.ok()) ReportDamagedRecording(status.message(), playedMs);
    };
    FrameHeader last;
    bool undrawn = false;  // changes applied but not yet on the canvas
    std::int16_t drawnX = 0;
    std::int16_t drawnY = 0;
    std::int32_t eventsMs = UptimeMs();
    for (;;) {
        // A block that does not decompress holds no frame and is passed over.
        const PrefetchedBlock block = WaitForBlock(blocks);
        if (block.block.kind == NextBlock::Kind::End) break;
        if (block.block.kind == NextBlock::Kind::Unreadable) ReportDamagedRecording(block.block.problem, playedMs);
        FrameReader frames(block.bytes);
        // One frame at a time until the block is used up.
        while (!frames.atEnd()) {
            if (ElapsedMs(eventsMs, UptimeMs()) >= kEventIntervalMs) {
                EndIfCloseAsked();
                ProcessEvents();
                eventsMs = UptimeMs();
            }
            FrameHeader header;
            check(frames.readFrameHeader(header));
            for (int r = 0; r < header.runCount; ++r) {
                PixelRun run;
                ByteView runBytes;
                check(frames.readPixelRun(run, runBytes));
                check(screenPicture.applyRun(run, runBytes));
            }
            playedMs = header.frameTimeMs;
            last = header;
            undrawn = undrawn || header.runCount > 0 || header.pointerX != drawnX || header.pointerY != drawnY;
            // A frame whose time has passed already is applied, not drawn: the picture stays
            // right, and the next frame that is on time shows it.
            if (ElapsedMs(playbackStartMs, UptimeMs()) > header.frameTimeMs) continue;
            // A frame that changes nothing leaves the canvas as it is.
            if (undrawn) {
                ShowFrame(window, screenPicture, pointerPicture, header);
                drawnX = header.pointerX;
                drawnY = header.pointerY;
                undrawn = false;
            }
            ShowTime(window, header.frameTimeMs);
            WaitForFrameTime(playbackStartMs, header.frameTimeMs);
            eventsMs = UptimeMs();
        }
    }
    // The last frames may have come late: the canvas shows where the recording ends.
    if (undrawn) ShowFrame(window, screenPicture, pointerPicture, last);
    ShowTime(window, last.frameTimeMs);
    // The last frame stays until the sound has finished too.
    WaitForSoundEnd();
    EndProgram(0);
}
