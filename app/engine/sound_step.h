#pragma once
// The sound of a recording as the recorder sees it: started when the recording starts, stopped
// when it ends and then packed, piece by piece, into the recording's sound part.
#include <functional>

#include "platform/bytes.h"

class SoundStep {
public:
    virtual ~SoundStep() = default;
    virtual void start() = 0;
    // Stops the sound; returns once it is complete (in its scratch file).
    virtual void stop() = 0;
    // Hands the packed sound (the compressed WAV file) to `write` in pieces as it is made, so that
    // neither the sound nor its packed form is ever held whole. False when the sound could not be
    // read or a write failed.
    virtual bool pack(const std::function<bool(ByteView)>& write) = 0;
    // Removes the scratch file, once the recording file is complete.
    virtual void removeScratch() = 0;
};
