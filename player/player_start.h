#pragma once
class PlayerWindow;

// The created event of the player's window: shows it, reads the player's own file, splits it
// into the sound and the video pieces and plays it. Does not return: the program ends inside
// (after the bad-file message, at the end of the playback, on a close request, or on damage).
[[noreturn]] void OnPlayerCreated(PlayerWindow& window);
