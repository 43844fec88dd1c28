/*
 * Builds the editor's fixed toolbar from a table in which each entry's position is the button's
 * index. Entries without a caption become separators and get no action, so a null slot in actions_
 * marks them. Each action emits buttonClicked with its index, and the index-based queries resolve
 * through buttonAction. The saturation entry is wrapped in a DropDownToolButton carrying the given
 * menu; a click on its arrow emits dropDownClicked instead of opening the menu.
 */
#include "editor/editor_toolbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

#include "editor/drop_down_tool_button.h"
#include "editor/toolbar_pictures.h"

namespace {

// For a separator only the null caption counts; hint, picture and enabledAtStart are then ignored.
struct ButtonSpec {
    const char* caption;  // nullptr: a separator
    const char* hint;
    EditorPicture picture;
    bool enabledAtStart;
};

// Positions must stay in step with the index constants such as kSaturationButton: inserting an
// entry shifts every later index that buttonClicked reports and the accessors take.
const ButtonSpec kButtons[EditorToolbar::kButtonCount] = {
    {"打开", "打开一幅图片", EditorPicture::Open, true},
    {"另存为", "图片另存为", EditorPicture::SaveAs, true},
    {nullptr, nullptr, EditorPicture::New, false},
    {"撤消", "撤消", EditorPicture::Undo, false},
    {"重做", "重做", EditorPicture::Redo, false},
    {nullptr, nullptr, EditorPicture::New, false},
    {"调整大小", "调整图片大小", EditorPicture::Resize, true},
    {"旋转", "旋转图片", EditorPicture::Rotate, true},
    {"翻转", "翻转图片", EditorPicture::Flip, true},
    {nullptr, nullptr, EditorPicture::New, false},
    {"底片", "底片效果", EditorPicture::Negative, true},
    {"饱和度", "饱和度调整", EditorPicture::Saturation, true},
    {"亮度", "亮度调整", EditorPicture::Brightness, true},
    {"对比度", "对比度调整", EditorPicture::Contrast, true},
    {nullptr, nullptr, EditorPicture::New, false},
    {"退出", "退出图片处理器", EditorPicture::Exit, true},
};

}  // namespace

EditorToolbar::EditorToolbar(QMenu* dropDownMenu, QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kEditorPictureWidth, kEditorPictureHeight));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int index = 0; index < kButtonCount; ++index) {
        const ButtonSpec& spec = kButtons[index];
        if (spec.caption == nullptr) {
            addSeparator();
            continue;
        }
        auto* action = new QAction(QIcon(QPixmap::fromImage(EditorToolbarPicture(spec.picture))),
                                   QString::fromUtf8(spec.caption), this);
        action->setToolTip(QString::fromUtf8(spec.hint));
        action->setEnabled(spec.enabledAtStart);
        // The index is captured by value, so each lambda reports its own table position.
        connect(action, &QAction::triggered, this, [this, index] { emit buttonClicked(index); });
        // Separators never reach this store, which is what isSeparator reads.
        actions_[std::size_t(index)] = action;
        if (index == kSaturationButton) {
            dropDownButton_ = new DropDownToolButton(this);
            // Through the default action the button shows its caption, icon and hint, and a click
            // on its main part still triggers the action and so emits buttonClicked.
            dropDownButton_->setDefaultAction(action);
            dropDownButton_->setMenu(dropDownMenu);
            dropDownButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // Buttons added as widgets are given the toolbar's icon size here so they match the
            // action buttons.
            dropDownButton_->setIconSize(iconSize());
            connect(dropDownButton_, &DropDownToolButton::arrowClicked, this, &EditorToolbar::dropDownClicked);
            addWidget(dropDownButton_);
        } else {
            addAction(action);
        }
    }
}

// Out-of-range indices and separators both give nullptr, so the setters and queries below do
// nothing or return false or an empty string for them.
QAction* EditorToolbar::buttonAction(int index) const {
    if (index < 0 || index >= kButtonCount) return nullptr;
    return actions_[std::size_t(index)];
}

void EditorToolbar::setButtonEnabled(int index, bool enabled) {
    if (QAction* action = buttonAction(index)) action->setEnabled(enabled);
}

bool EditorToolbar::isButtonEnabled(int index) const {
    const QAction* action = buttonAction(index);
    return action != nullptr && action->isEnabled();
}

bool EditorToolbar::isSeparator(int index) const {
    return index >= 0 && index < kButtonCount && actions_[std::size_t(index)] == nullptr;
}

QString EditorToolbar::caption(int index) const {
    const QAction* action = buttonAction(index);
    return action != nullptr ? action->text() : QString();
}

QString EditorToolbar::hint(int index) const {
    const QAction* action = buttonAction(index);
    return action != nullptr ? action->toolTip() : QString();
}
