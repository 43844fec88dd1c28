/*
 * Backs the live screen source with the platform's screen functions; change reports come from a
 * ScreenChanges subscription that watchChanges makes and ends, and waiting does nothing while none
 * exists.
 */
#include "app/engine/screen_source.h"

#include "platform/screen.h"

LiveScreenSource::LiveScreenSource() = default;
LiveScreenSource::~LiveScreenSource() = default;

bool LiveScreenSource::pointer(int& x, int& y) { return PointerPosition(x, y); }
bool LiveScreenSource::snapshotInto(PictureBytes& out) { return ScreenSnapshotInto(out); }
bool LiveScreenSource::lost() { return ScreenLost(); }

bool LiveScreenSource::watchChanges(bool on) {
    // The subscription belongs to the connection of the thread that records: it is made and
    // ended there.
    changes_.reset();
    if (on) changes_ = std::make_unique<ScreenChanges>();
    return changes_ && changes_->available();
}

bool LiveScreenSource::pointerMovesEndWaits() { return changes_ && changes_->pointerMovesReported(); }

void LiveScreenSource::waitForChanges(int timeoutUs, std::vector<ScreenChange>& changes) {
    if (changes_) changes_->wait(timeoutUs, changes);
}

bool LiveScreenSource::readArea(int width, int height, int left, int top, int right, int bottom,
                                const ScreenRowSink& sink) {
    return ScreenReadArea(width, height, left, top, right, bottom, sink);
}
