#pragma once
// The one record of program-wide variables shared by the recorder's windows and its recorder
// thread. Created at start, released by ReleaseGlobals at exit. The working values of the
// picture operations are locals of those operations and are not kept here.
#include <QString>
#include <atomic>

#include "platform/bytes.h"

struct GlobalState {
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

    // Image editor: one-step undo and redo, and the adjust mode chosen before the dialog opens.
    ByteBlock undoPicture;
    int lastOpResized = 0;
    int undoWidth = 0;
    int undoHeight = 0;
    int redoWidth = 0;
    int redoHeight = 0;
    ByteBlock redoPicture;
    int selectedAdjustMode = 0;

    // One opening of the adjust dialog.
    int rotationAngle = 0;
    int verticalFlipPending = 0;
    int horizontalFlipPending = 0;
    int flipExtent = 0;

    // Resize dialog.
    int widthBoxActive = 0;
    float aspectRatio = 0.0f;
    int heightBoxActive = 0;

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
