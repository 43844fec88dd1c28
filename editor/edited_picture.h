#pragma once
// The image editor's picture: the canvas that shows it and its one-step undo and redo, kept in
// the EditorState that outlives the editor's windows. The editor window and its two dialogs
// change the picture through this alone, so the undo bookkeeping lives in one place and the
// dialogs need not know the window.
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "editor/editor_state.h"
#include "platform/picture.h"

class Canvas;

class EditedPicture {
public:
    // What the editor window does when the picture changes.
    struct Reactions {
        std::function<void()> sizeChanged;  // centres the canvas and sets the scroll bars
        std::function<void()> undoOffered;  // after an operation only undo is offered
        std::function<void(const QString& text, int flags, const QString& title)> message;
    };

    EditedPicture(Canvas& canvas, EditorState& state, Reactions reactions);

    Canvas& canvas() const { return canvas_; }
    // The dialogs' own remembered values (flips, turns, resize boxes) live beside the undo state.
    EditorState& state() const { return state_; }

    // Nothing to undo or redo, as in a fresh editor.
    void clear();
    // A picture taken over or opened from a file: undo shows it again.
    void keepForUndo(ByteBlock picture);

    // One operation: before() keeps the canvas's picture for undo and returns it, so the
    // operation may start from it; after() makes the result the redo picture and offers undo.
    // afterResize() also keeps both sizes, so that undo and redo give the canvas its size back.
    // The result is not copied: the canvas holds it until undo needs the canvas for the other.
    const PictureBytes& before();
    void after();
    void afterResize(QSize sizeBefore);

    // Show the undo (redo) picture; what the canvas showed stays as the redo (undo) picture.
    // Pictures of the canvas's size trade places with the canvas's pixels, so that one picture
    // is kept besides the canvas, never two.
    void undo();
    void redo();

    // The picture undo (redo) shows and, when the operation changed the size, the size it gives
    // the canvas.
    struct Step {
        const PictureBytes& picture;
        std::optional<QSize> size;
    };
    Step undoStep() const;
    Step redoStep() const;

    void sizeChanged() const { reactions_.sizeChanged(); }
    void showMessage(const QString& text, int flags, const QString& title) const {
        reactions_.message(text, flags, title);
    }

private:
    enum Kept { Neither = 0, Undo = 1, Redo = 2 };
    ByteBlock& kept(Kept which) const { return which == Undo ? state_.undoPicture : state_.redoPicture; }
    // The picture the canvas shows in place of a kept copy gets its copy back.
    void keepWhatTheCanvasShows();
    void show(Kept wanted);

    Canvas& canvas_;
    EditorState& state_;
    Reactions reactions_;
};
