/*
 * Builds the widget-test fixtures declared beside it: a canvas filled from picture bytes, an
 * editor window laid out over that canvas whose messages are recorded instead of shown, and a
 * timer-driven watcher that handles modal dialogs as they appear.
 */
#include "editor_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVariant>

#include "editor/editor_toolbar.h"

std::unique_ptr<Canvas> ShotCanvasWith(int width, int height, const PictureBytes& picture) {
    auto canvas = std::make_unique<Canvas>();
    canvas->resize(width, height);
    if (!picture.empty()) canvas->setBackgroundPicture(picture);
    return canvas;
}

// The shot is built in the initialiser list before the window, which is given it and state by
// reference; window is declared after them, so it is destroyed before them.
EditorFixture::EditorFixture(int shotWidth, int shotHeight, const PictureBytes& shotPicture, QSize clientSize)
    : shot(ShotCanvasWith(shotWidth, shotHeight, shotPicture)) {
    window = std::make_unique<ImageEditorWindow>(*shot, state);
    // Each message is appended in order, so tests can count them and read text, flags and title.
    window->setMessageFunction([this](const QString& text, int flags, const QString& title) {
        messages.push_back({text, flags, title});
    });
    // The window stays hidden; its layout runs for the given client size as after a resize.
    window->resize(clientSize);
    window->onImageEditorResized();
}

bool EditorFixture::undoEnabled() const { return window->toolbar().isButtonEnabled(EditorToolbar::kUndoButton); }
bool EditorFixture::redoEnabled() const { return window->toolbar().isButtonEnabled(EditorToolbar::kRedoButton); }

void EditorFixture::expectUndoAndRedo(const PictureBytes& undone, const PictureBytes& redone) {
    window->onEditorToolbarButton(EditorToolbar::kUndoButton);
    EXPECT_EQ(canvasBytes(), undone);
    window->onEditorToolbarButton(EditorToolbar::kRedoButton);
    EXPECT_EQ(canvasBytes(), redone);
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> onModal) : onModal_(std::move(onModal)) {
    // The check only fires while an event loop runs, such as the one that keeps a modal dialog
    // open; the property marks a dialog already handled, so one still visible on a later tick is
    // neither counted nor handled again.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal->property("seenByWatcher").toBool()) return;
        modal->setProperty("seenByWatcher", true);
        ++count_;
        if (onModal_) {
            onModal_(modal);
        } else {
            modal->close();
        }
    });
    timer_.start();
}
