#pragma once
// Helpers for the editor's widget tests: a shot canvas holding a picture, an editor window over
// it whose messages are collected, and a watcher that deals with modal dialogs as they open.
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "editor/editor_state.h"
#include "editor/image_editor_window.h"
#include "platform/canvas.h"

struct ShownMessage {
    QString text;
    int flags = 0;
    QString title;
};

// A canvas of the given size showing `picture` (or blank when the picture is empty).
std::unique_ptr<Canvas> ShotCanvasWith(int width, int height, const PictureBytes& picture = {});

// An editor window opened on a shot, laid out as if its client area were `clientSize`.
struct EditorFixture {
    EditorFixture(int shotWidth, int shotHeight, const PictureBytes& shot = {}, QSize clientSize = {562, 393});
    std::unique_ptr<Canvas> shot;
    EditorState state;
    std::vector<ShownMessage> messages;
    std::unique_ptr<ImageEditorWindow> window;
    Canvas& canvas() const { return window->editorCanvas(); }
    PictureBytes canvasBytes() const { return CanvasPictureBytes(window->editorCanvas()); }
    bool undoEnabled() const;
    bool redoEnabled() const;
    // Undo shows `undone`, then redo shows `redone`, leaving the editor as after the operation.
    void expectUndoAndRedo(const PictureBytes& undone, const PictureBytes& redone);
};

// While it lives, every modal dialog that opens is handed to `onModal` (which must close it) or,
// without one, closed at once; `count` says how many opened.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> onModal = {});
    int count() const { return count_; }

private:
    QTimer timer_;
    std::function<void(QWidget*)> onModal_;
    int count_ = 0;
};
