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
    // Shown maximised at once; the created event never returns, so this is the first show.
    window.showMaximized();
    SetWaitCursor();
    window.panel().fileNameLabel().setCaption(QStringLiteral("文件名：") + OwnFileName());
    // The player's own executable is the recording.
    player.recordingFile = ReadWholeFile(OwnExecutablePath());
    // Split at every marker.
    const RecordingReader reader(player.recordingFile);
    // The bare player (two pieces) or any other file.
    if (!reader.isRecording()) {
        ShowMessage(QStringLiteral("错误的文件!"), kMessageError, {}, &window);
        EndProgram(0);
    }
    // The sound part before the first SoundSeparator; what follows is the trailer.
    player.playerSound = reader.sound();
    // The compressed blocks, then the tail.
    player.playerBlocks = reader.videoPieces();
    RestoreCursor();
    RunPlayback(window);
}
