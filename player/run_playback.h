#pragma once
#include <QString>
#include <cstdint>
#include <string>

class PlayerWindow;

// Plays the recording held in the player's globals once, from start to end, then ends the
// program (exit code 0): after the last frame's time, once the sound has finished too; or at a
// wait once the close was asked for.
[[noreturn]] void RunPlayback(PlayerWindow& window);

// The one sentence the user is shown for a recording damaged from `fromMs` on.
QString DamageMessage(std::int32_t fromMs);

// Damaged recording data: the detail goes to standard error, the user is told from what time
// on the recording is damaged, and the program ends with a non-zero code.
[[noreturn]] void ReportDamagedRecording(const std::string& what, std::int32_t fromMs);
