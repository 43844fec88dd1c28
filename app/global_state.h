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
    // One recording: written by the user-interface thread when a recording starts, then used
    // by the recorder thread; afterwards the user-interface thread writes only stopRequested.
    int isRecording = 0;
    QString recordingPath;
    ByteBlock blockBuffer;
    int screenImageSize = 0;
    ByteBlock previousScreen;
    std::atomic<int> stopRequested{0};
    ByteBlock compressedSound;
    ByteBlock currentScreen;
    ByteBlock lastCompressedBlock;

    // Hotkey ids.
    int fullScreenHotkeyId = 0;
    int windowHotkeyId = 0;
    int regionHotkeyId = 0;
    int stopHotkeyId = 0;

    // Region drag on the capture overlay.
    int dragStartX = 0;
    int dragStartY = 0;
    int isDragging = 0;
    int dragEndX = 0;
    int dragEndY = 0;

    // Save options as read when the options window last opened.
    QString savedMethod;
    QString savedPath;
    QString savedMode;
};

// The record of this run; valid from ProgramEntry until ReleaseGlobals.
GlobalState& Globals();

// Releases every text and byte block the record still holds. Registered as the exit routine at
// start; the program never calls it directly.
void ReleaseGlobals();
