/*
 * Implements AdjustDialog, a modal, fixed-size picture processor with two previews and eight tab
 * pages, whose page numbers are used as AdjustMode values. The constructor builds the previews,
 * the pages and the OK and Cancel buttons. It then calls onAdjustDialogCreated, which selects the
 * requested page and fills both previews from the editor's canvas. Slider pages redraw the
 * after-preview from the before-preview. The flip and rotate buttons change the after-preview and
 * record pending flips and a rotation angle in state_. OK applies only the current page's effect
 * to the editor's canvas, between picture_.before() and picture_.after() or afterResize. Cancel
 * leaves the canvas untouched.
 */
#include "editor/adjust_dialog.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "editor/adjust_button_icons.h"
#include "editor/colour_filters.h"
#include "editor/editor_layout.h"
#include "editor/edited_picture.h"
#include "editor/picture_operations.h"
#include "editor/preview_picture.h"
#include "platform/canvas.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace {

// The caption, title, slider and label tables are all indexed by page number. The page number must
// match the mode constants, because the current tab index is compared with them.
constexpr int kPageCount = 8;

const char* const kCaptions[kPageCount] = {
    "图片处理器---饱和度调整", "图片处理器---亮度调整", "图片处理器---对比度调整", "图片处理器---翻转",
    "图片处理器---旋转",       "图片处理器---红色调整", "图片处理器---绿色调整", "图片处理器---蓝色调整",
};

const char* const kGroupTitles[kPageCount] = {
    "饱和度", "亮度", "对比度", "翻转", "旋转", "基色调整(红色)", "基色调整(绿色)", "基色调整(蓝色)",
};

// Only pages with a slider have entries in sliders_ and valueLabels_. Flip, rotate and
// out-of-range pages give null from slider() and valueLabel().
bool IsSliderPage(int page) { return page != FlipMode && page != RotateMode && page >= 0 && page < kPageCount; }

int ChannelStartOf(int page) {
    // Any page that is not red or green maps to blue, so callers pass only the three colour pages.
    return page == RedMode ? kRedChannelStart : page == GreenMode ? kGreenChannelStart : kBlueChannelStart;
}

// A preview canvas in its sunken frame; the canvas stretches whatever picture it is given.
Canvas* PreviewCanvas(QWidget* group, int left, int top, const char* frameName, const char* canvasName) {
    auto* frame = new QFrame(group);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setGeometry(left, top, kPreviewFrameSize.width(), kPreviewFrameSize.height());
    auto* canvas = new Canvas(frame);
    canvas->setObjectName(QString::fromLatin1(canvasName));
    canvas->setBackgroundMode(BackgroundMode::Stretch);
    // The canvas starts at the full preview size in the frame's corner. fitAdjustPreviews may
    // later shrink and move it.
    canvas->setGeometry(0, 0, kPreviewCanvasSize.width(), kPreviewCanvasSize.height());
    return canvas;
}

QToolButton* IconButton(const QString& name, AdjustButtonIcon icon, const QString& caption) {
    // The button has no parent yet; buttonPage moves it into its group. The rotate buttons get an
    // empty caption, so they show no tooltip.
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(QIcon(QPixmap::fromImage(AdjustButtonPicture(icon))));
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setText(caption);
    button->setToolTip(caption);
    return button;
}

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    // The cursor is restored on every way out of a scope, including onAdjustDialogCreated's early
    // return for the rotate page.
    WaitCursor() { SetWaitCursor(); }
    ~WaitCursor() { RestoreCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

AdjustDialog::AdjustDialog(EditedPicture& picture, AdjustMode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picture_(picture),
      state_(picture.state()) {
    setModal(true);
    setFixedSize(375, 318);
    buildPreviews();
    buildPages();
    // The buttons are created after tabs_, so they stack above the tab widget, whose area (y 212
    // to 318) they overlap.
    okButton_ = new QPushButton(QStringLiteral("确 定"), this);
    okButton_->setObjectName(QStringLiteral("AdjustOkButton"));
    okButton_->setGeometry(204, 284, 72, 24);
    cancelButton_ = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton_->setObjectName(QStringLiteral("AdjustCancelButton"));
    cancelButton_->setGeometry(290, 284, 72, 24);
    connect(okButton_, &QPushButton::clicked, this, &AdjustDialog::applyAdjustment);
    connect(cancelButton_, &QPushButton::clicked, this, &AdjustDialog::cancelAdjustment);
    // This call must come last, because it uses the tabs and both preview canvases built above.
    onAdjustDialogCreated(mode);
}

void AdjustDialog::buildPreviews() {
    auto* group = new QGroupBox(QStringLiteral("预览"), this);
    group->setGeometry(8, 6, 354, 204);
    // The after-preview stands on the left, the before-preview on the right.
    afterCanvas_ = PreviewCanvas(group, 10, 17, "AfterFrame", "AfterCanvas");
    beforeCanvas_ = PreviewCanvas(group, 181, 17, "BeforeFrame", "BeforeCanvas");
    auto* afterLabel = new QLabel(QStringLiteral("之后"), group);
    afterLabel->setGeometry(10, 184, 161, 16);
    afterLabel->setAlignment(Qt::AlignCenter);
    auto* beforeLabel = new QLabel(QStringLiteral("之前"), group);
    beforeLabel->setGeometry(181, 184, 161, 16);
    beforeLabel->setAlignment(Qt::AlignCenter);
}

void AdjustDialog::buildPages() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("AdjustTabs"));
    // Page headers along the bottom left, beside the OK and Cancel buttons.
    tabs_->setTabPosition(QTabWidget::South);
    // Narrow headers, so that all eight stay clear of the buttons.
    tabs_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 7px; min-width: 10px; }"));
    tabs_->setGeometry(0, 212, 375, 106);
    // The four image buttons are made before the pages, so that buttonPage can place them.
    flipHorizontalButton_ = IconButton(QStringLiteral("FlipHorizontalButton"), AdjustButtonIcon::FlipHorizontal,
                                       QStringLiteral("水平翻转　←→"));
    flipVerticalButton_ = IconButton(QStringLiteral("FlipVerticalButton"), AdjustButtonIcon::FlipVertical,
                                     QStringLiteral("垂直翻转　↓↑"));
    rotateCounterClockwiseButton_ = IconButton(QStringLiteral("RotateCounterClockwiseButton"),
                                               AdjustButtonIcon::RotateCounterClockwise, QString());
    rotateClockwiseButton_ =
        IconButton(QStringLiteral("RotateClockwiseButton"), AdjustButtonIcon::RotateClockwise, QString());
    connect(flipHorizontalButton_, &QToolButton::clicked, this, &AdjustDialog::previewFlipHorizontal);
    connect(flipVerticalButton_, &QToolButton::clicked, this, &AdjustDialog::previewFlipVertical);
    connect(rotateCounterClockwiseButton_, &QToolButton::clicked, this, &AdjustDialog::previewRotateCounterClockwise);
    connect(rotateClockwiseButton_, &QToolButton::clicked, this, &AdjustDialog::previewRotateClockwise);

    for (int page = 0; page < kPageCount; ++page) {
        const QString title = QString::fromUtf8(kGroupTitles[page]);
        QWidget* content = nullptr;
        if (page == FlipMode) {
            content = buttonPage(title, flipHorizontalButton_, flipVerticalButton_, QStringLiteral("水平翻转与垂直翻转"));
        } else if (page == RotateMode) {
            content = buttonPage(title, rotateCounterClockwiseButton_, rotateClockwiseButton_,
                                 QStringLiteral("逆时针旋转与顺时针旋转"));
        } else {
            content = sliderPage(page, title);
        }
        // Each tab is labelled with its page number as text, and tab index equals page number.
        tabs_->addTab(content, QString::number(page));
    }
}

QWidget* AdjustDialog::sliderPage(int page, const QString& title) {
    auto* content = new QWidget;
    auto* group = new QGroupBox(title, content);
    group->setGeometry(8, 8, 354, 57);
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setGeometry(12, 20, 264, 26);
    // The range is centred on 100, and value minus 100 gives the amount from -100 to 100. For
    // example, a slider at 130 gives 30.
    slider->setRange(0, 200);
    slider->setValue(100);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    auto* label = new QLabel(QStringLiteral("0"), group);
    label->setGeometry(282, 24, 56, 20);
    sliders_[std::size_t(page)] = slider;
    valueLabels_[std::size_t(page)] = label;
    // The connection is made after setValue(100), so building the page never runs onSliderChanged.
    connect(slider, &QSlider::valueChanged, this, [this, page] { onSliderChanged(page); });
    return content;
}

QWidget* AdjustDialog::buttonPage(const QString& title, QToolButton* left, QToolButton* right, const QString& note) {
    auto* content = new QWidget;
    auto* group = new QGroupBox(title, content);
    group->setGeometry(8, 8, 354, 57);
    left->setParent(group);
    left->setGeometry(38, 18, 32, 32);
    right->setParent(group);
    right->setGeometry(108, 18, 32, 32);
    auto* label = new QLabel(note, group);
    label->setGeometry(188, 26, 144, 16);
    return content;
}

QSlider* AdjustDialog::slider(int page) const { return IsSliderPage(page) ? sliders_[std::size_t(page)] : nullptr; }

QLabel* AdjustDialog::valueLabel(int page) const {
    return IsSliderPage(page) ? valueLabels_[std::size_t(page)] : nullptr;
}

void AdjustDialog::onAdjustDialogCreated(AdjustMode requested) {
    WaitCursor wait;
    // The pending flips and the angle are cleared on every opening, so only this dialog's clicks
    // are applied on OK.
    state_.verticalFlipPending = 0;
    state_.horizontalFlipPending = 0;
    state_.rotationAngle = 0;
    // A requested mode outside 0 to 7 falls back to the saturation page; for example, 9 opens page
    // 0.
    const int mode = requested >= 0 && requested < kPageCount ? requested : SaturationMode;
    tabs_->setCurrentIndex(mode);
    setWindowTitle(QString::fromUtf8(kCaptions[mode]));
    if (mode == RotateMode) {
        // Both previews stay square and in place, so every quarter turn keeps them so.
        showPreviews();
        return;
    }
    fitAdjustPreviews();
}

void AdjustDialog::fitAdjustPreviews() {
    const Canvas& editorCanvas = picture_.canvas();
    // The fitted place is worked out from the editor canvas's size and the before-canvas's current
    // size. Both previews get the same place, so before and after line up.
    const QRect place = FittedPreview(editorCanvas.width(), editorCanvas.height(), beforeCanvas_->size());
    MoveControl(*beforeCanvas_, place.left(), place.top(), place.width(), place.height());
    MoveControl(*afterCanvas_, place.left(), place.top(), place.width(), place.height());
    showPreviews();
}

void AdjustDialog::showPreviews() {
    // Made at the previews' own size straight from the editor's pixels: a large picture is
    // neither copied nor kept here in full.
    const QImage preview = PreviewPicture(picture_.canvas().image(), beforeCanvas_->size());
    beforeCanvas_->setBackgroundImage(preview);
    // Both previews get the same image, so the after-preview starts out equal to the
    // before-preview.
    afterCanvas_->setBackgroundImage(preview);
}

void AdjustDialog::onSliderChanged(int page) {
    const int amount = sliders_[std::size_t(page)]->value() - 100;
    valueLabels_[std::size_t(page)]->setText(ToText(double(amount)));
    // Always from the unchanged before-preview: moves never add up.
    const PictureBytes source = CanvasPictureBytes(*beforeCanvas_);
    switch (page) {
    case SaturationMode: AdjustSaturation(source, *afterCanvas_, amount); break;
    case BrightnessMode: AdjustBrightness(source, *afterCanvas_, amount); break;
    case ContrastMode: AdjustContrast(source, *afterCanvas_, amount); break;
    // The default case covers the red, green and blue pages, since flip and rotate pages have no
    // slider.
    default: ShiftColorChannel(source, *afterCanvas_, amount, ChannelStartOf(page)); break;
    }
}


void AdjustDialog::previewFlipHorizontal() {
    Mirror(*afterCanvas_, true);
    // The flag toggles between 0 and 1, so an even number of clicks cancels out. For example,
    // three clicks leave 1, and one flip is applied on OK.
    state_.horizontalFlipPending = 1 - state_.horizontalFlipPending;
}

void AdjustDialog::previewFlipVertical() {
    Mirror(*afterCanvas_, false);
    state_.verticalFlipPending = 1 - state_.verticalFlipPending;
}

void AdjustDialog::previewRotateClockwise() {
    // The after-preview is turned from its own bytes, so repeated clicks add up on screen.
    RotateClockwise(*afterCanvas_, CanvasPictureBytes(*afterCanvas_));
    state_.rotationAngle += 90;
    // The angle stays between -270 and 270 in steps of 90: a fourth clockwise turn gives 360,
    // which wraps to 0.
    if (state_.rotationAngle > 270) state_.rotationAngle = 0;
}

void AdjustDialog::previewRotateCounterClockwise() {
    RotateCounterClockwise(*afterCanvas_, CanvasPictureBytes(*afterCanvas_));
    state_.rotationAngle -= 90;
    if (state_.rotationAngle < -270) state_.rotationAngle = 0;
}

void AdjustDialog::applyPendingFlips() {
    Canvas& canvas = picture_.canvas();
    if (state_.verticalFlipPending != 0) Mirror(canvas, false);
    if (state_.horizontalFlipPending != 0) Mirror(canvas, true);
}

void AdjustDialog::quarterTurnEditor(ByteView source, bool clockwise) {
    Canvas& canvas = picture_.canvas();
    if (clockwise) {
        RotateClockwise(canvas, source);
    } else {
        RotateCounterClockwise(canvas, source);
    }
    // A quarter turn swaps width and height, so the picture is told its size changed.
    picture_.sizeChanged();
}

void AdjustDialog::applyAdjustment() {
    {
        WaitCursor wait;
        Canvas& canvas = picture_.canvas();
        const QSize sizeBefore = canvas.size();
        // The undo copy is taken first; the filters then change the canvas's own pixels and
        // the quarter turns read the undo copy.
        const PictureBytes& source = picture_.before();
        // The effect comes from the tab open now, not from the mode the dialog was opened with.
        // Previews made on other pages are dropped.
        const int page = tabs_->currentIndex();
        bool resized = false;
        switch (page) {
        case SaturationMode: AdjustSaturation(canvas, sliders_[SaturationMode]->value() - 100); break;
        case BrightnessMode: AdjustBrightness(canvas, sliders_[BrightnessMode]->value() - 100); break;
        case ContrastMode: AdjustContrast(canvas, sliders_[ContrastMode]->value() - 100); break;
        case FlipMode: applyPendingFlips(); break;
        case RotateMode:
            // A clockwise 90 and a counter-clockwise 270 are the same turn. For example, three
            // clockwise clicks give 270, which applies one counter-clockwise quarter turn. An
            // angle of 0 changes nothing.
            if (state_.rotationAngle == 90 || state_.rotationAngle == -270) {
                quarterTurnEditor(source, true);
                resized = true;
            } else if (state_.rotationAngle == -90 || state_.rotationAngle == 270) {
                quarterTurnEditor(source, false);
                resized = true;
            } else if (state_.rotationAngle == 180 || state_.rotationAngle == -180) {
                // A half turn keeps the size, so resized stays false.
                Rotate180(canvas);
            }
            break;
        case RedMode:
        case GreenMode:
        case BlueMode:
            ShiftColorChannel(canvas, sliders_[std::size_t(page)]->value() - 100, ChannelStartOf(page));
            break;
        default: break;
        }
        if (resized) {
            // Only quarter turns change the size; every other page, even one that changed nothing,
            // ends with after().
            picture_.afterResize(sizeBefore);
        } else {
            picture_.after();
        }
    }
    // The dialog closes only after the braces end, so the wait cursor is already restored.
    accept();
}

// Nothing needs undoing here: the previews only changed the dialog's own canvases, and before()
// was never called.
void AdjustDialog::cancelAdjustment() { reject(); }
