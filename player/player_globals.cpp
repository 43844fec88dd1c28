#include "player/player_globals.h"

PlayerGlobals& Player() {
    static PlayerGlobals globals;
    return globals;
}

void InitPlayerGlobals() { Player().playerBlocks.clear(); }

void ReleasePlayerGlobals() {
    PlayerGlobals& player = Player();
    player.playerBlocks = {};
    player.playerSound = {};
    player.recordingFile = {};
}
