#pragma once
#include <string>

class PlayerWindow;

// Plays the recording held in the player's globals once, from start to end, then ends the
// program (exit code 0), or at a frame's wait once the close was asked for.
[[noreturn]] void RunPlayback(PlayerWindow& window);

// Damaged recording data: reports what was found and ends the program with a non-zero code.
[[noreturn]] void ReportDamagedRecording(const std::string& what);
