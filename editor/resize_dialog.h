#pragma once
// The resize dialog: a new width and height in pixels, optionally linked by the aspect ratio;
// OK stretches the editor's picture to that size as one undoable operation.
#include <QDialog>

class EditedPicture;
class QCheckBox;
class QLineEdit;
class QPushButton;
struct EditorState;

class ResizeDialog : public QDialog {
    Q_OBJECT
public:
    // `parent` is the editor's window.
    ResizeDialog(EditedPicture& picture, QWidget* parent);

    QLineEdit& widthBox() const { return *widthBox_; }
    QLineEdit& heightBox() const { return *heightBox_; }
    QLineEdit& ratioBox() const { return *ratioBox_; }
    QCheckBox& keepAspectCheck() const { return *keepAspectCheck_; }

    // Handlers (the focus ones run when their box gets the focus).
    void onWidthBoxFocused();
    void onHeightBoxFocused();
    void onRatioBoxFocused();
    void onWidthBoxChanged();
    void onHeightBoxChanged();
    void onRatioBoxChanged();
    void onKeepAspectClicked();
    void applyResize();
    void cancelResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onResizeDialogCreated();
    QLineEdit* numberBox(QWidget* group, int left, int top, const char* name);

    EditedPicture& picture_;
    EditorState& state_;
    QLineEdit* widthBox_ = nullptr;
    QLineEdit* heightBox_ = nullptr;
    QLineEdit* ratioBox_ = nullptr;
    QCheckBox* keepAspectCheck_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
