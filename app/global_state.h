#pragma once
// The one record of program-wide variables shared by the recorder's windows and its recorder
// thread. Created at start, released by ReleaseGlobals at exit. The working values of the
// picture operations are locals of those operations and are not kept here.
#include <QString>
#include <atomic>

#include "editor/editor_state.h"
#include "platform/bytes.h"

// The image editor's fields (undo and redo, the adjust and resize dialogs' state) come from
// EditorState, which the editor's windows take by reference.
struct GlobalState : EditorState {
    // One recording. The recorder thread only reads stopRequested, which the user-interface
    // thread sets to end the recording; the engine owns every buffer of the recording.
    int isRecording = 0;
    std::atomic<int> stopRequested{0};

    // Hotkey ids.
    int fullScreenHotkeyId = 0;
    int windowHotkeyId = 0;
    int regionHotkeyId = 0;
    int stopHotkeyId = 0;

    // Region drag on the capture overlay. A release without a press completes a shot from the
    // start point kept here, which the last completed shot leaves at its top-left corner.
    int dragStartX = 0;
    int dragStartY = 0;
    int isDragging = 0;
};

// The record of this run; valid from ProgramEntry until ReleaseGlobals.
GlobalState& Globals();

// Releases the byte blocks the record still holds (the editor's undo and redo pictures). Registered as the exit routine at
// start; the program never calls it directly.
void ReleaseGlobals();
