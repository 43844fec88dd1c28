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
    // The player's own executable is the recording. It is read in place: only its ends are
    // read here, to find the pieces the marker splits it into.
    const auto file = std::make_shared<const FileRecordingBytes>(OpenOwnExecutable());
    player.recording = file;
    if (file->isOpen()) player.plan = LocateRecording(*file);
    // The bare player (two pieces) or any other file. The box stands on its own, centred on
    // the screen: the player's window is not in its place yet.
    if (!player.plan.isRecording) {
        ShowMessage(QStringLiteral("错误的文件!"), kMessageError);
        EndProgram(0);
    }
    // The sound part, the blocks and the tail are read when playback comes to them.
    RestoreCursor();
    RunPlayback(window);
}
