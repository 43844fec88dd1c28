#pragma once
// The X screen (the root window, all monitors) and the pointer. Each thread that calls these
// owns its own X connection and shared-memory image, reused until the screen size changes.
#include <functional>

#include "platform/picture.h"

// The whole screen as PictureBytes; an empty block when no display can be reached.
PictureBytes ScreenSnapshot();
// The same into `out`, reusing its storage (resized as needed). False when it failed.
bool ScreenSnapshotInto(PictureBytes& out);
// The rectangle of the screen, clipped to it; pixels outside the screen are black.
QImage ScreenArea(int x, int y, int width, int height);

// True once this thread's connection to the display has broken (the display ended); the calls
// above then fail at once instead of ending the program.
bool ScreenLost();

// Runs `routine` once, on the user-interface thread, when the toolkit finds its connection to the
// display broken, just before the toolkit would end the program. Nothing can be shown by then;
// the routine finishes what must not be lost and ends the program itself (EndProgram).
void OnDisplayLost(std::function<void()> routine);

int ScreenWidth();
int ScreenHeight();
int MouseX();
int MouseY();

// Converts rows of 32-bit pixels (blue, green, red, unused; top-down, `sourceStride` bytes
// apart) into the bottom-up, zero-padded 24-bit rows of PictureBytes of that size.
void ConvertBgrxToPictureRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                              std::uint8_t* pictureRows);
