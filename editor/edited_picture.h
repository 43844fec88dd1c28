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
    // operation may start from it; after() keeps the result for redo and offers undo.
    // afterResize() also keeps both sizes, so that undo and redo give the canvas its size back.
    const PictureBytes& before();
    void after();
    void afterResize(QSize sizeBefore);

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
    Canvas& canvas_;
    EditorState& state_;
    Reactions reactions_;
};
