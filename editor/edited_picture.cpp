#include "editor/edited_picture.h"

#include <utility>

#include "platform/canvas.h"

EditedPicture::EditedPicture(Canvas& canvas, EditorState& state, Reactions reactions)
    : canvas_(canvas), state_(state), reactions_(std::move(reactions)) {}

void EditedPicture::clear() {
    state_.lastOpResized = 0;
    state_.undoPicture.clear();
    state_.redoPicture.clear();
}

void EditedPicture::keepForUndo(ByteBlock picture) { state_.undoPicture = std::move(picture); }

const PictureBytes& EditedPicture::before() {
    state_.undoPicture = CanvasPictureBytes(canvas_);
    return state_.undoPicture;
}

void EditedPicture::after() {
    state_.redoPicture = CanvasPictureBytes(canvas_);
    state_.lastOpResized = 0;
    reactions_.undoOffered();
}

void EditedPicture::afterResize(QSize sizeBefore) {
    state_.undoWidth = sizeBefore.width();
    state_.undoHeight = sizeBefore.height();
    state_.redoWidth = canvas_.width();
    state_.redoHeight = canvas_.height();
    state_.redoPicture = CanvasPictureBytes(canvas_);
    state_.lastOpResized = 1;
    reactions_.undoOffered();
}

EditedPicture::Step EditedPicture::undoStep() const {
    if (state_.lastOpResized != 1) return {state_.undoPicture, std::nullopt};
    return {state_.undoPicture, QSize(state_.undoWidth, state_.undoHeight)};
}

EditedPicture::Step EditedPicture::redoStep() const {
    if (state_.lastOpResized != 1) return {state_.redoPicture, std::nullopt};
    return {state_.redoPicture, QSize(state_.redoWidth, state_.redoHeight)};
}
