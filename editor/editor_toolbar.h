#pragma once
// The image editor's toolbar: 16 places counted from 0 with the separators, each button with
// its caption under its picture and its hint as tooltip. Place 11 has a drop-down arrow.
#include <QToolBar>
#include <array>

class QAction;
class QMenu;
class DropDownToolButton;

class EditorToolbar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 16;
    static constexpr int kOpenButton = 0;
    static constexpr int kSaveAsButton = 1;
    static constexpr int kUndoButton = 3;
    static constexpr int kRedoButton = 4;
    static constexpr int kResizeButton = 6;
    static constexpr int kRotateButton = 7;
    static constexpr int kFlipButton = 8;
    static constexpr int kNegativeButton = 10;
    static constexpr int kSaturationButton = 11;
    static constexpr int kBrightnessButton = 12;
    static constexpr int kContrastButton = 13;
    static constexpr int kExitButton = 15;

    // `dropDownMenu` is drawn as the arrow's menu; opening it is left to the owner.
    EditorToolbar(QMenu* dropDownMenu, QWidget* parent = nullptr);

    // The button's enabled state (TBSTATE_ENABLED); separators count as never enabled.
    void setButtonEnabled(int index, bool enabled);
    bool isButtonEnabled(int index) const;
    bool isSeparator(int index) const;
    QString caption(int index) const;
    QString hint(int index) const;
    QAction* buttonAction(int index) const;
    DropDownToolButton* dropDownButton() const { return dropDownButton_; }

signals:
    void buttonClicked(int index);
    void dropDownClicked();

private:
    std::array<QAction*, kButtonCount> actions_{};  // nullptr at the separators
    DropDownToolButton* dropDownButton_ = nullptr;
};
