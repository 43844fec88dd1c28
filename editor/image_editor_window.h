#pragma once
// The image editor's window: toolbar, a frame that clips the picture's canvas, two scroll bars,
// and the one-step undo and redo. It takes over the main window's shot when there is one and
// never writes back to it; nothing reaches the disk unless the user saves.
#include <QDialog>
#include <functional>
#include <memory>

#include "editor/edited_picture.h"
#include "editor/editor_layout.h"
#include "editor/editor_state.h"

class Canvas;
class EditorToolbar;
class QMenu;
class QScrollBar;

class ImageEditorWindow : public QDialog {
    Q_OBJECT
public:
    // Saves the canvas's picture under a name the user picks (the main window's save dialog).
    using SavePictureFunction = std::function<void(Canvas&)>;

    static constexpr int kFrameTop = 38;
    static constexpr int kScrollBarThickness = 16;

    // `shotCanvas` is only read, while the window is created. `state` outlives the window.
    ImageEditorWindow(const Canvas& shotCanvas, EditorState& state, QWidget* parent = nullptr,
                      SavePictureFunction savePictureAs = {});
    ~ImageEditorWindow() override;

    Canvas& editorCanvas() const { return *canvas_; }
    QWidget& editorFrame() const { return *frame_; }
    QScrollBar& horizontalScrollBar() const { return *horizontalBar_; }
    QScrollBar& verticalScrollBar() const { return *verticalBar_; }
    EditorToolbar& toolbar() const { return *toolbar_; }
    QMenu& channelAdjustMenu() const { return *channelMenu_; }
    // The picture with its undo state, as the dialogs change it.
    EditedPicture& picture() const { return *picture_; }

    // The canvas stands for no picture while it is at most 2 pixels wide and at most 2 high.
    bool hasPicture() const;

    // Layout rules the dialogs apply after changing the canvas's size.
    void centreEditorCanvas();
    void updateEditorScrollBars();
    // The numbers the scroll bars were last given, before the bars clamp them to their range.
    EditorScrollNumbers scrollNumbers() const { return scrollNumbers_; }

    // After an operation (or a redo) only undo is offered; after an undo only redo.
    void offerUndo();
    void offerRedo();

    // Event handlers.
    void onImageEditorResized();
    void onEditorToolbarButton(int index);
    void onEditorToolbarDropDown();
    void openRedAdjust();
    void openGreenAdjust();
    void openBlueAdjust();

    // The part of "open" after the file dialog: shows the picture in the file. A file that cannot
    // be read or holds no BMP, JPEG or GIF picture is refused with a message, and nothing changes.
    bool openPictureFile(const QString& path);

    // The same with the messages going to `report` instead of message boxes (tests).
    using MessageFunction = std::function<void(const QString& text, int flags, const QString& title)>;
    void setMessageFunction(MessageFunction report) { message_ = std::move(report); }

    // Message boxes of the editor and its dialogs (routed to the message function when one is set).
    void showMessage(const QString& text, int flags, const QString& title = {});

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onImageEditorCreated(const Canvas& shotCanvas);
    bool refusedWithoutPicture();
    void openPicture();
    void undo();
    void redo();
    void drawOnCanvas(const ByteBlock& pictureBytes);
    void makeNegative();
    void openAdjustDialog(AdjustMode mode);
    void openResizeDialog();

    SavePictureFunction savePictureAs_;
    MessageFunction message_;
    QMenu* channelMenu_ = nullptr;
    EditorToolbar* toolbar_ = nullptr;
    QWidget* frame_ = nullptr;
    Canvas* canvas_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    QScrollBar* horizontalBar_ = nullptr;
    std::unique_ptr<EditedPicture> picture_;
    EditorScrollNumbers scrollNumbers_;
};
