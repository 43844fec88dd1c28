#pragma once
// The player's program-wide variables: the recording's bytes (which the blocks are views into),
// the decompressed sound, the video pieces and the close request.
#include <vector>

#include "platform/bytes.h"

struct PlayerGlobals {
    ByteBlock recordingFile;
    ByteBlock playerSound;
    // The CompressedBlocks in file order, then the RecordingTail as the last element.
    std::vector<ByteView> playerBlocks;
    int closeRequested = 0;
};

PlayerGlobals& Player();
void InitPlayerGlobals();
// The exit routine: releases the sound, the blocks and the file bytes.
void ReleasePlayerGlobals();
