#include "recording_format/recording_layout.h"

// The marker's only definition. Kept as data with external linkage and used only through
// RecordingMarker(), so the player's image carries these bytes exactly once.
extern const unsigned char kRecordingMarkerBytes[kRecordingMarkerSize];
const unsigned char kRecordingMarkerBytes[kRecordingMarkerSize] = {
    0x8B, 0xEC, 0x8B, 0x4D, 0x8B, 0x7D, 0x8B, 0xF7, 0x81, 0xE6,
    0xC1, 0xEF, 0x85, 0xC9, 0xE9, 0xF3, 0x83, 0x7D, 0x86, 0xE2};

ByteView RecordingMarker() { return {kRecordingMarkerBytes, kRecordingMarkerSize}; }
