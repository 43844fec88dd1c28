#include "editor/edited_picture.h"

#include <algorithm>
#include <utility>

#include "editor/picture_layout.h"
#include "platform/canvas.h"

namespace {

// PictureBytes with their rows right behind the header, of the given size.
bool IsPictureOfSize(const ByteBlock& picture, QSize size) {
    const auto layout = ExactPictureLayout(picture);
    return layout && layout->width == size.width() && layout->height == size.height();
}

// The picture's rows and the canvas's trade places: the canvas shows the picture and the
// picture's bytes hold what the canvas showed.
void ExchangeWithCanvas(Canvas& canvas, ByteBlock& picture) {
    canvas.changePicture([&](QImage& image) {
        std::uint8_t* pixels = nullptr;
        const PictureLayout shown = StoredRowsOf(image, pixels);
        const auto kept = ExactPictureLayout(picture);
        if (!kept) return;
        std::uint8_t* keptPixels = picture.data() + kPictureHeaderSize;
        for (int r = 0; r < shown.height; ++r) {
            std::swap_ranges(shown.row(pixels, r), shown.row(pixels, r) + 3 * shown.width, kept->row(keptPixels, r));
        }
    });
}

}  // namespace

EditedPicture::EditedPicture(Canvas& canvas, EditorState& state, Reactions reactions)
    : canvas_(canvas), state_(state), reactions_(std::move(reactions)) {}

void EditedPicture::clear() {
    state_.lastOpResized = 0;
    state_.undoPicture.clear();
    state_.redoPicture.clear();
    state_.keptOnCanvas = Neither;
}

void EditedPicture::keepWhatTheCanvasShows() {
    if (state_.keptOnCanvas != Neither) kept(Kept(state_.keptOnCanvas)) = CanvasPictureBytes(canvas_);
    state_.keptOnCanvas = Neither;
}

void EditedPicture::keepForUndo(ByteBlock picture) {
    // The canvas is about to show another picture: a redo picture it shows needs its copy now.
    if (state_.keptOnCanvas == Redo) keepWhatTheCanvasShows();
    state_.keptOnCanvas = Neither;
    state_.undoPicture = std::move(picture);
}

const PictureBytes& EditedPicture::before() {
    // Both kept pictures are replaced: let them go before the copy is made.
    ByteBlock().swap(state_.undoPicture);
    ByteBlock().swap(state_.redoPicture);
    state_.keptOnCanvas = Neither;
    state_.undoPicture = CanvasPictureBytes(canvas_);
    return state_.undoPicture;
}

void EditedPicture::after() {
    state_.keptOnCanvas = Redo;
    state_.lastOpResized = 0;
    reactions_.undoOffered();
}

void EditedPicture::afterResize(QSize sizeBefore) {
    state_.undoWidth = sizeBefore.width();
    state_.undoHeight = sizeBefore.height();
    state_.redoWidth = canvas_.width();
    state_.redoHeight = canvas_.height();
    state_.keptOnCanvas = Redo;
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

void EditedPicture::undo() { show(Undo); }

void EditedPicture::redo() { show(Redo); }

void EditedPicture::show(Kept wanted) {
    if (state_.keptOnCanvas == wanted) return;  // shown already
    const Kept other = wanted == Undo ? Redo : Undo;
    ByteBlock& picture = kept(wanted);
    const Step step = wanted == Undo ? undoStep() : redoStep();
    const QSize size = step.size.value_or(canvas_.size());
    if (state_.keptOnCanvas == other && !step.size && IsPictureOfSize(picture, canvas_.size())) {
        ExchangeWithCanvas(canvas_, picture);
        kept(other) = std::move(picture);
        picture = ByteBlock();
        state_.keptOnCanvas = wanted;
        return;
    }
    keepWhatTheCanvasShows();
    // A picture that covers the whole canvas replaces its pixels: the old ones go first.
    const bool covers = IsPictureOfSize(picture, size);
    if (step.size) {
        if (covers) canvas_.releasePicture();
        MoveControl(canvas_, {}, {}, size.width(), size.height());
        reactions_.sizeChanged();
    }
    if (covers) {
        canvas_.changePicture([&](QImage& image) {
            std::uint8_t* pixels = nullptr;
            const PictureLayout shown = StoredRowsOf(image, pixels);
            const std::uint8_t* from = picture.data() + kPictureHeaderSize;
            const auto layout = ExactPictureLayout(picture);
            if (!layout) return;
            for (int r = 0; r < shown.height; ++r) std::copy_n(layout->row(from, r), 3 * shown.width, shown.row(pixels, r));
        });
        // The canvas now shows it exactly: no copy need stay.
        picture = ByteBlock();
        state_.keptOnCanvas = wanted;
    } else if (IsPictureBytes(picture)) {
        canvas_.drawPictureBytes(picture);
    } else if (const auto file = LoadPicture(picture)) {
        canvas_.drawPicture(*file, 0, 0);
    }
}
