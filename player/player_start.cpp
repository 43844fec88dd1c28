#include "player/player_start.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/program.h"
#include "player/player_globals.h"
#include "player/player_window.h"
#include "player/run_playback.h"
#include "recording_format/recording_reader.h"

void OnPlayerCreated(PlayerWindow& window) {
    PlayerGlobals& player = Player();
    // 1. Shown maximised at once; the created event never returns, so this is the first show.
    window.showMaximized();
    // 2.
    SetWaitCursor();
    // 3.
    window.panel().fileNameLabel().setCaption(QStringLiteral("文件名：") + OwnFileName());
    // 4. The player's own executable is the recording.
    player.recordingFile = ReadWholeFile(OwnExecutablePath());
    // 5. Split at every marker.
    const RecordingReader reader(player.recordingFile);
    // 6. The bare player (two pieces) or any other file.
    if (!reader.isRecording()) {
        ShowMessage(QStringLiteral("错误的文件!"), kMessageError, {}, &window);
        EndProgram(0);
    }
    // 7, 8. The sound part before the first SoundSeparator; what follows is the trailer.
    player.playerSound = reader.sound();
    // 9. The compressed blocks, then the tail.
    player.playerBlocks = reader.videoPieces();
    // 10.
    RestoreCursor();
    // 11.
    RunPlayback(window);
}
