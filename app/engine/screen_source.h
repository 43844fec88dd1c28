#pragma once
// Where the recorder takes the pointer position and the screen from. A recording takes the live
// screen (LiveScreenSource); tests replay scripted pictures.
#include <memory>
#include <vector>

#include "platform/picture.h"
#include "platform/screen.h"

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // x and y of the same moment. False (and 0, 0) when the pointer cannot be read.
    virtual bool pointer(int& x, int& y) = 0;
    // The whole screen as PictureBytes into `out` (its storage reused). False when it failed.
    virtual bool snapshotInto(PictureBytes& out) = 0;
    // True once the screen is gone for good (the display ended): the recording stops there.
    virtual bool lost() { return false; }

    // Reports of changed rectangles, where the screen offers them. watchChanges(true) starts them
    // on the calling thread and tells whether they come; watchChanges(false) ends them there.
    // Without reports the engine reads the whole screen every pass.
    virtual bool watchChanges(bool on) {
        (void)on;
        return false;
    }
    // True when a move of the pointer ends waitForChanges early (then the engine need not wake
    // up often just to read the pointer).
    virtual bool pointerMovesEndWaits() { return false; }
    // Appends the reports that have arrived; when there are none, waits for one at most
    // `timeoutUs` microseconds.
    virtual void waitForChanges(int timeoutUs, std::vector<ScreenChange>& changes) {
        (void)timeoutUs;
        (void)changes;
    }
    // Columns left .. right - 1 of rows top .. bottom - 1 (counted from the top) of a screen of
    // width x height, handed to `sink` row by row, top row first (see ScreenReadArea). False,
    // with no row handed over: read a whole snapshot instead.
    virtual bool readArea(int width, int height, int left, int top, int right, int bottom, const ScreenRowSink& sink) {
        (void)width;
        (void)height;
        (void)left;
        (void)top;
        (void)right;
        (void)bottom;
        (void)sink;
        return false;
    }
};

// The live screen and pointer, from the platform's screen service on the calling thread; changes
// come from the X server's damage reports where it offers them.
class LiveScreenSource : public ScreenSource {
public:
    LiveScreenSource();
    ~LiveScreenSource() override;
    bool pointer(int& x, int& y) override;
    bool snapshotInto(PictureBytes& out) override;
    bool lost() override;
    bool watchChanges(bool on) override;
    bool pointerMovesEndWaits() override;
    void waitForChanges(int timeoutUs, std::vector<ScreenChange>& changes) override;
    bool readArea(int width, int height, int left, int top, int right, int bottom, const ScreenRowSink& sink) override;

private:
    std::unique_ptr<ScreenChanges> changes_;
};
