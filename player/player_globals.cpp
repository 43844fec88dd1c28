#include "player/player_globals.h"

PlayerGlobals& Player() {
    static PlayerGlobals globals;
    return globals;
}

void InitPlayerGlobals() { Player() = PlayerGlobals{}; }

void ReleasePlayerGlobals() {
    // Threads still reading the file (sound, blocks) hold their own references to it.
    Player().recording.reset();
}
