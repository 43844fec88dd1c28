#pragma once
// The player's program-wide variables: its own file, read in place, with where the recording's
// pieces lie in it; whether the sound has ended; and the close request.
#include <memory>

#include "recording_format/recording_plan.h"

struct PlayerGlobals {
    std::shared_ptr<const RecordingBytes> recording;
    RecordingPlan plan;
    bool soundFinished = false;
    int closeRequested = 0;
};

PlayerGlobals& Player();
void InitPlayerGlobals();
// The exit routine: releases the file.
void ReleasePlayerGlobals();
