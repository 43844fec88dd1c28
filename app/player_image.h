#pragma once
// The stripped player executable, carried by the recorder and written at the head of every
// recording. Built into the recorder at build time from the player that this build made.
#include "platform/bytes.h"

ByteView PlayerImageBytes();
