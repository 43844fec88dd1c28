#pragma once
// The sound of a recording as the recorder sees it: started when the recording starts, stopped
// and packed into the recording's sound part when it ends.
#include "platform/bytes.h"

class SoundStep {
public:
    virtual ~SoundStep() = default;
    virtual void start() = 0;
    // Stops the sound and returns it packed (the compressed WAV file). Returns once it is complete.
    virtual ByteBlock stopAndPack() = 0;
    // Removes the scratch file that packing left, once the recording file is complete.
    virtual void removeScratch() = 0;
};
