/*
 * Builds the fixed-layout modal resize dialog, fills its boxes from the canvas size, and keeps
 * width and height linked through a ratio held in the shared EditorState. The focus handlers
 * record which box the user is typing in through widthBoxActive and heightBoxActive. The change
 * handlers drive the other box only from that active box, so a box written by a handler never
 * writes back. OK checks the sizes, resizes the canvas, and redraws the picture loaded from
 * picture_.before() stretched over the canvas. It then calls the editor's after-resize and
 * size-changed methods; Cancel only rejects.
 */
#include "editor/resize_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "editor/edited_picture.h"
#include "editor/resize_numbers.h"
#include "platform/canvas.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace {

// The label is owned by `parent` through Qt's parent ownership, so callers need not keep the
// pointer.
QLabel* Label(const QString& text, QWidget* parent, int left, int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, height);
    return label;
}

}  // namespace

ResizeDialog::ResizeDialog(EditedPicture& picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picture_(picture),
      state_(picture.state()) {
    setModal(true);
    setWindowTitle(QStringLiteral("图片处理器---调整大小"));
    setFixedSize(313, 145);

    auto* group = new QGroupBox(QStringLiteral("新尺寸"), this);
    group->setGeometry(9, 8, 231, 120);
    Label(QStringLiteral("宽度"), group, 96, 26, 24, 16);
    widthBox_ = numberBox(group, 128, 26, "WidthBox");
    Label(QStringLiteral("像素"), group, 183, 26, 24, 16);
    Label(QStringLiteral("高度"), group, 96, 56, 24, 16);
    heightBox_ = numberBox(group, 128, 55, "HeightBox");
    Label(QStringLiteral("像素"), group, 183, 56, 24, 16);
    keepAspectCheck_ = new QCheckBox(QStringLiteral("保持外观比例"), group);
    keepAspectCheck_->setObjectName(QStringLiteral("KeepAspectCheck"));
    keepAspectCheck_->setGeometry(28, 83, 96, 24);
    // setChecked does not emit clicked, so onKeepAspectClicked does not run here; the ratio box
    // simply starts enabled, matching the checked box.
    keepAspectCheck_->setChecked(true);
    ratioBox_ = numberBox(group, 128, 86, "RatioBox");
    Label(QStringLiteral("比 1"), group, 183, 83, 24, 24);

    okButton_ = new QPushButton(QStringLiteral("确 定"), this);
    okButton_->setObjectName(QStringLiteral("ResizeOkButton"));
    okButton_->setGeometry(248, 62, 56, 24);
    cancelButton_ = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton_->setObjectName(QStringLiteral("ResizeCancelButton"));
    cancelButton_->setGeometry(248, 96, 56, 24);

    connect(widthBox_, &QLineEdit::textChanged, this, &ResizeDialog::onWidthBoxChanged);
    connect(heightBox_, &QLineEdit::textChanged, this, &ResizeDialog::onHeightBoxChanged);
    connect(ratioBox_, &QLineEdit::textChanged, this, &ResizeDialog::onRatioBoxChanged);
    connect(keepAspectCheck_, &QCheckBox::clicked, this, &ResizeDialog::onKeepAspectClicked);
    connect(okButton_, &QPushButton::clicked, this, &ResizeDialog::applyResize);
    connect(cancelButton_, &QPushButton::clicked, this, &ResizeDialog::cancelResize);
    // Runs after the connects, but it blocks the boxes' signals while filling them.
    onResizeDialogCreated();
}

// Each box starts at "0" and has this dialog as its event filter, which is how eventFilter sees
// its FocusIn events.
QLineEdit* ResizeDialog::numberBox(QWidget* group, int left, int top, const char* name) {
    auto* box = new QLineEdit(QStringLiteral("0"), group);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, 47, 16);
    box->installEventFilter(this);
    return box;
}

void ResizeDialog::onResizeDialogCreated() {
    const Canvas& canvas = picture_.canvas();
    {
        // Filling in the boxes is not typing: the change handlers must not link them with a ratio
        // left over from the dialog's last opening.
        const QSignalBlocker blockWidth(widthBox_);
        const QSignalBlocker blockHeight(heightBox_);
        const QSignalBlocker blockRatio(ratioBox_);
        widthBox_->setText(ToText(canvas.width()));
        heightBox_->setText(ToText(canvas.height()));
        // The ratio comes from the box texts: 640 and 480 store 1.3333334. The ratio box shows
        // "1.333", but the full float stays in use until the ratio box is edited.
        state_.aspectRatio = AspectRatioFrom(widthBox_->text(), heightBox_->text());
        ratioBox_->setText(AspectRatioText(state_.aspectRatio));
    }
    widthBox_->setFocus();
    // The focus arrives with the window; the box counts as focused from now on.
    onWidthBoxFocused();
}

// Only watches FocusIn and always passes the event on, so the boxes still take focus as usual.
bool ResizeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == widthBox_) onWidthBoxFocused();
        if (watched == heightBox_) onHeightBoxFocused();
        if (watched == ratioBox_) onRatioBoxFocused();
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Selects the whole text once the focus change (and a click that caused it) is through.
void SelectAllSoon(QLineEdit* box) {
    box->selectAll();
    // The timer has the box as its context, so the second selectAll is dropped if the box is gone
    // by then.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
}

}  // namespace

void ResizeDialog::onWidthBoxFocused() {
    // With heightBoxActive at 0, the height text that onWidthBoxChanged writes does not make
    // onHeightBoxChanged write the width back.
    state_.widthBoxActive = 1;
    state_.heightBoxActive = 0;
    SelectAllSoon(widthBox_);
}

void ResizeDialog::onHeightBoxFocused() {
    state_.widthBoxActive = 0;
    state_.heightBoxActive = 1;
    SelectAllSoon(heightBox_);
}

void ResizeDialog::onRatioBoxFocused() {
    // Clearing both flags stops the width and height handlers from linking while the ratio is
    // typed.
    state_.heightBoxActive = 0;
    state_.widthBoxActive = 0;
    SelectAllSoon(ratioBox_);
}

void ResizeDialog::onWidthBoxChanged() {
    // At ratio 1.3333334, typing 800 gives 800 / 1.3333334, about 599.99998, which rounds to
    // "600".
    if (!keepAspectCheck_->isChecked() || state_.widthBoxActive != 1) return;
    if (const auto height = HeightTextFor(widthBox_->text(), state_.aspectRatio)) heightBox_->setText(*height);
}

void ResizeDialog::onHeightBoxChanged() {
    // At ratio 1.3333334, typing 600 gives about 800.00002, which rounds to "800".
    if (!keepAspectCheck_->isChecked() || state_.heightBoxActive != 1) return;
    if (const auto width = WidthTextFor(heightBox_->text(), state_.aspectRatio)) widthBox_->setText(*width);
}

void ResizeDialog::onRatioBoxChanged() {
    if (!keepAspectCheck_->isChecked()) return;
    // Width stays the driver here. The height box is rewritten while heightBoxActive is 0, so its
    // own change handler does nothing.
    state_.aspectRatio = float(TextToNumber(ratioBox_->text()));
    if (const auto height = HeightTextFor(widthBox_->text(), state_.aspectRatio)) heightBox_->setText(*height);
}

// Unchecking only disables the ratio box; the change handlers stop linking through their own
// isChecked test, and the stored ratio is kept.
void ResizeDialog::onKeepAspectClicked() { ratioBox_->setDisabled(!keepAspectCheck_->isChecked()); }

void ResizeDialog::applyResize() {
    const int newWidth = PixelsFromText(widthBox_->text());
    const int newHeight = PixelsFromText(heightBox_->text());
    // The dialog stays open and nothing on the canvas has changed yet.
    if (!IsAcceptedResize(newWidth, newHeight)) {
        picture_.showMessage(QStringLiteral("宽度和高度必须在 1 到 %1 像素之间。").arg(kMaxResizeSide), kMessageError,
                             QStringLiteral("错误"));
        return;
    }
    SetWaitCursor();
    Canvas& canvas = picture_.canvas();
    canvas.setVisible(false);
    // Taken before MoveControl so afterResize receives the old size.
    const QSize sizeBefore = canvas.size();
    const auto picture = LoadPicture(picture_.before());
    // The scaled picture covers the whole canvas: the old pixels go before the new ones come.
    if (picture) canvas.releasePicture();
    // Empty left and top keep the canvas where it is; only its size changes.
    MoveControl(canvas, {}, {}, newWidth, newHeight);
    // Drawing at the canvas's new width and height makes drawPicture scale the loaded picture
    // smoothly to fill it.
    if (picture) canvas.drawPicture(*picture, 0, 0, canvas.width(), canvas.height());
    picture_.afterResize(sizeBefore);
    picture_.sizeChanged();
    canvas.setVisible(true);
    RestoreCursor();
    accept();
}

void ResizeDialog::cancelResize() { reject(); }
