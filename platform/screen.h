#pragma once
// The X screen (the root window, all monitors) and the pointer. Each thread that calls these
// owns its own X connection and shared-memory image, reused until the screen size changes.
#include "platform/picture.h"

// The whole screen as PictureBytes; an empty block when no display can be reached.
PictureBytes ScreenSnapshot();
// The same into `out`, reusing its storage (resized as needed). False when it failed.
bool ScreenSnapshotInto(PictureBytes& out);
// The rectangle of the screen, clipped to it; pixels outside the screen are black.
QImage ScreenArea(int x, int y, int width, int height);

int ScreenWidth();
int ScreenHeight();
int MouseX();
int MouseY();

// Converts rows of 32-bit pixels (blue, green, red, unused; top-down, `sourceStride` bytes
// apart) into the bottom-up, zero-padded 24-bit rows of PictureBytes of that size.
void ConvertBgrxToPictureRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                              std::uint8_t* pictureRows);
