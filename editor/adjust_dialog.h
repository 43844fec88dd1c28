#pragma once
// The adjust dialog: a before and an after preview of the editor's picture and one page per
// operation (saturation, brightness, contrast, flip, rotation, red, green, blue). Every slider
// move, flip or turn redraws the after-preview; OK applies the current page's operation once to
// the editor's picture and records it for undo; Cancel changes nothing.
#include <QDialog>
#include <array>

#include "editor/editor_state.h"

class Canvas;
class EditedPicture;
class QLabel;
class QSlider;
class QTabWidget;
class QToolButton;
class QPushButton;

class AdjustDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on the page of `mode`; `parent` is the editor's window.
    AdjustDialog(EditedPicture& picture, AdjustMode mode, QWidget* parent);

    Canvas& beforeCanvas() const { return *beforeCanvas_; }
    Canvas& afterCanvas() const { return *afterCanvas_; }
    QTabWidget& tabs() const { return *tabs_; }
    // The slider and its value label of a slider page (saturation, brightness, contrast, red,
    // green, blue); nullptr for the flip and rotate pages.
    QSlider* slider(int page) const;
    QLabel* valueLabel(int page) const;

    // Button handlers.
    void previewFlipHorizontal();
    void previewFlipVertical();
    void previewRotateClockwise();
    void previewRotateCounterClockwise();
    void applyAdjustment();
    void cancelAdjustment();

private:
    void onAdjustDialogCreated(AdjustMode mode);
    void fitAdjustPreviews();
    void showPreviews();
    void onSliderChanged(int page);
    void applyPendingFlips();
    void quarterTurnEditor(ByteView source, bool clockwise);  // and lays the editor out for the new size
    void buildPreviews();
    void buildPages();
    QWidget* sliderPage(int page, const QString& title);
    QWidget* buttonPage(const QString& title, QToolButton* left, QToolButton* right, const QString& note);

    EditedPicture& picture_;
    EditorState& state_;
    Canvas* afterCanvas_ = nullptr;
    Canvas* beforeCanvas_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<QSlider*, 8> sliders_{};
    std::array<QLabel*, 8> valueLabels_{};
    QToolButton* flipHorizontalButton_ = nullptr;
    QToolButton* flipVerticalButton_ = nullptr;
    QToolButton* rotateCounterClockwiseButton_ = nullptr;
    QToolButton* rotateClockwiseButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
