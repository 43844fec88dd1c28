#pragma once
// The X screen (the root window, all monitors) and the pointer. Each thread that calls these
// owns its own X connection and shared-memory image, reused until the screen size changes.
#include <cstdint>
#include <functional>
#include <vector>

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
// The pointer position, x and y from one query, so that they belong to the same moment. False
// (and 0, 0) when no display can be reached.
bool PointerPosition(int& x, int& y);

// One row of an area read from the screen: `row` counted from the screen's top, `pixels` the
// area's columns of it, 3 bytes a pixel (blue, green, red), valid during the call only.
using ScreenRowSink = std::function<void(int row, const std::uint8_t* pixels)>;
// Reads columns left .. right - 1 of rows top .. bottom - 1 of the screen (counted from the top)
// in one request and hands them to `sink` row by row, top row first. The screen must have the
// size width x height. False when the screen cannot be read this way or has another size (then
// no row was handed over): take a whole snapshot instead. The memory shared with the server
// grows to the largest area read, so a reader that reads small areas keeps it small.
bool ScreenReadArea(int width, int height, int left, int top, int right, int bottom, const ScreenRowSink& sink);

// A change of the screen as the X server reported it: the rectangle of columns left .. right - 1
// and rows top .. bottom - 1 (counted from the top) was drawn on at `timeMs` (UptimeMs clock).
struct ScreenChange {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::int32_t timeMs = 0;
};

// Reports of what is drawn on the screen (the DAMAGE extension), on the calling thread's
// connection; they let a recorder read only the rows that changed. Reports can be incomplete
// where windows are drawn by a GPU, so a reader should still compare the whole screen now and
// then.
class ScreenChanges {
public:
    ScreenChanges();  // subscribes; available() tells whether the server offers the reports
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    bool available() const { return damage_ != 0; }
    // True when a move of the pointer (by a device) also ends a wait, so that a waiting reader
    // learns of it at once.
    bool pointerMovesReported() const { return inputOpcode_ != 0; }
    // Appends the reports that have arrived; when there are none (and the pointer has not
    // moved), waits for the first one at most `timeoutUs` microseconds. Returns at once when
    // unavailable.
    void wait(int timeoutUs, std::vector<ScreenChange>& changes);

private:
    unsigned long damage_ = 0;
    int eventBase_ = 0;
    int inputOpcode_ = 0;
};

// Converts rows of 32-bit pixels (blue, green, red, unused; top-down, `sourceStride` bytes
// apart) into the bottom-up, zero-padded 24-bit rows of PictureBytes of that size.
void ConvertBgrxToPictureRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                              std::uint8_t* pictureRows);
// The same for `width` pixels of each row into 24-bit rows `pictureStride` bytes apart, bottom
// up: `lastRow` is where the last source row goes. Nothing beyond the pixels is written.
void ConvertBgrxRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                     std::uint8_t* lastRow, std::size_t pictureStride);
