#include "editor/image_editor_window.h"

#include <QCursor>
#include <algorithm>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>

#include "editor/adjust_dialog.h"
#include "editor/drop_down_tool_button.h"
#include "editor/editor_toolbar.h"
#include "editor/picture_operations.h"
#include "editor/resize_dialog.h"
#include "editor/toolbar_pictures.h"
#include "platform/dialog_filters.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace {

const char* const kNoPictureMessage = "没有需要处理的图片,请先打开一幅图片！";
const char* const kOpenDialogTitle = "保存抓屏图片";
const char* const kOpenDialogName = "未命名";
const char* const kOpenDialogFilter = "图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif";

QIcon PictureIcon(EditorPicture picture) { return QIcon(QPixmap::fromImage(EditorToolbarPicture(picture))); }

QString OpenRefusalText(const QString& path, const PictureFile& file) {
    switch (file.status) {
    case PictureFileStatus::Incomplete:
        return QStringLiteral("图片文件“%1”不完整（文件在图片结束前就结束了），无法打开。").arg(path);
    case PictureFileStatus::TooLarge:
        return QStringLiteral("图片“%1”太大（%2 x %3 像素），无法打开。可以打开的图片宽和高都不超过 %4 像素，"
                              "总共不超过 %5 亿像素。")
            .arg(path)
            .arg(file.size.width())
            .arg(file.size.height())
            .arg(kMaxPictureSide)
            .arg(double(kMaxPicturePixels) / 1e8);
    default:
        return QStringLiteral("文件“%1”不是可以打开的 BMP、JPEG 或 GIF 图片。").arg(path);
    }
}

}  // namespace

ImageEditorWindow::ImageEditorWindow(const Canvas& shotCanvas, EditorState& state, QWidget* parent,
                                     SavePictureFunction savePictureAs)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      savePictureAs_(std::move(savePictureAs)) {
    setWindowTitle(QStringLiteral("屏幕Vexcap---图片处理器"));
    setModal(true);
    move(50, 50);
    resize(800, 570);

    // The channel menu is never shown as a menu bar, only as the drop-down's pop-up.
    channelMenu_ = new QMenu(QStringLiteral("基色调整"), this);
    channelMenu_->addAction(PictureIcon(EditorPicture::Red), QStringLiteral("红色调整"), this,
                            &ImageEditorWindow::openRedAdjust);
    channelMenu_->addAction(PictureIcon(EditorPicture::Green), QStringLiteral("绿色调整"), this,
                            &ImageEditorWindow::openGreenAdjust);
    channelMenu_->addAction(PictureIcon(EditorPicture::Blue), QStringLiteral("蓝色调整"), this,
                            &ImageEditorWindow::openBlueAdjust);

    toolbar_ = new EditorToolbar(channelMenu_, this);
    // At the top left and as high as the space above the frame, so that it never covers the frame.
    toolbar_->setGeometry(0, 0, 794, kFrameTop);
    connect(toolbar_, &EditorToolbar::buttonClicked, this, &ImageEditorWindow::onEditorToolbarButton);
    connect(toolbar_, &EditorToolbar::dropDownClicked, this, &ImageEditorWindow::onEditorToolbarDropDown);

    frame_ = new QWidget(this);
    frame_->setGeometry(0, kFrameTop, 546, 339);
    frame_->setAutoFillBackground(true);
    QPalette framePalette = frame_->palette();
    framePalette.setColor(QPalette::Window, QColor(128, 128, 128));
    frame_->setPalette(framePalette);

    canvas_ = new Canvas(frame_);
    canvas_->setGeometry(0, 0, 54, 40);
    picture_ = std::make_unique<EditedPicture>(
        *canvas_, state,
        EditedPicture::Reactions{[this] {
                                     centreEditorCanvas();
                                     updateEditorScrollBars();
                                 },
                                 [this] { offerUndo(); },
                                 [this](const QString& text, int flags, const QString& title) {
                                     showMessage(text, flags, title);
                                 }});

    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    verticalBar_->setGeometry(547, kFrameTop, kScrollBarThickness, 339);
    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    horizontalBar_->setGeometry(0, 378, 546, kScrollBarThickness);
    // Scrolling moves only a canvas larger than the frame that way; one that fits stays centred.
    connect(horizontalBar_, &QScrollBar::valueChanged, this, [this](int position) {
        if (canvas_->width() > frame_->width()) MoveControl(*canvas_, -position, {});
    });
    connect(verticalBar_, &QScrollBar::valueChanged, this, [this](int position) {
        if (canvas_->height() > frame_->height()) MoveControl(*canvas_, {}, -position);
    });

    onImageEditorCreated(shotCanvas);
}

ImageEditorWindow::~ImageEditorWindow() = default;

void ImageEditorWindow::onImageEditorCreated(const Canvas& shotCanvas) {
    picture_->clear();
    MoveControl(*frame_, {}, {}, width() - 16, height() - frame_->y() - 16);
    MoveControl(*canvas_, {}, {}, shotCanvas.width(), shotCanvas.height());
    centreEditorCanvas();
    // A shot thin in one direction only is not taken over: the canvas keeps its size, blank.
    if (canvas_->width() > 2 && canvas_->height() > 2) {
        picture_->keepForUndo(CanvasPictureBytes(shotCanvas));
        drawOnCanvas(picture_->undoStep().picture);
    }
    // Maximising raises the resize handler, which places the bars and sets the scroll ranges.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ImageEditorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    onImageEditorResized();
}

void ImageEditorWindow::keyPressEvent(QKeyEvent* event) {
    // The editor is a window that closes through its exit button or its close box. As a dialog
    // it would also close on Escape, and one key would throw the edited picture away unsaved.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ImageEditorWindow::onImageEditorResized() {
    frame_->setVisible(false);
    verticalBar_->setVisible(false);
    horizontalBar_->setVisible(false);
    MoveControl(*frame_, {}, {}, width() - 16, height() - frame_->y() - 16);
    centreEditorCanvas();
    MoveControl(*horizontalBar_, 0, height() - 16, frame_->width(), {});
    MoveControl(*verticalBar_, width() - 16, frame_->y(), {}, frame_->height());
    updateEditorScrollBars();
    frame_->setVisible(true);
    verticalBar_->setVisible(true);
    horizontalBar_->setVisible(true);
}

bool ImageEditorWindow::hasPicture() const { return canvas_->width() > 2 || canvas_->height() > 2; }

void ImageEditorWindow::centreEditorCanvas() {
    const QPoint place = CentredCanvasPlace(frame_->size(), canvas_->size());
    MoveControl(*canvas_, place.x(), place.y());
}

void ImageEditorWindow::updateEditorScrollBars() {
    scrollNumbers_ = ScrollNumbersFor(frame_->size(), canvas_->geometry());
    // A bar cannot show a negative range or position: a canvas that fits gets a bar with
    // nothing to scroll.
    horizontalBar_->setRange(0, scrollNumbers_.horizontalMaximum);
    verticalBar_->setRange(0, scrollNumbers_.verticalMaximum);
    horizontalBar_->setPageStep(std::max(1, frame_->width()));
    verticalBar_->setPageStep(std::max(1, frame_->height()));
    horizontalBar_->setSingleStep(20);
    verticalBar_->setSingleStep(20);
    horizontalBar_->setValue(scrollNumbers_.horizontalPosition);
    verticalBar_->setValue(scrollNumbers_.verticalPosition);
}

void ImageEditorWindow::offerUndo() {
    toolbar_->setButtonEnabled(EditorToolbar::kUndoButton, true);
    toolbar_->setButtonEnabled(EditorToolbar::kRedoButton, false);
}

void ImageEditorWindow::offerRedo() {
    toolbar_->setButtonEnabled(EditorToolbar::kUndoButton, false);
    toolbar_->setButtonEnabled(EditorToolbar::kRedoButton, true);
}

void ImageEditorWindow::showMessage(const QString& text, int flags, const QString& title) {
    if (message_) {
        message_(text, flags, title);
        return;
    }
    ShowMessage(text, flags, title, this);
}

bool ImageEditorWindow::refusedWithoutPicture() {
    if (hasPicture()) return false;
    showMessage(QString::fromUtf8(kNoPictureMessage), kMessageInformation);
    return true;
}

void ImageEditorWindow::onEditorToolbarButton(int index) {
    switch (index) {
    case EditorToolbar::kOpenButton:
        openPicture();
        break;
    case EditorToolbar::kSaveAsButton:
        if (refusedWithoutPicture()) return;
        // A canvas with no pixels at all (a one-pixel drag gives 0 x 96) would make a file that
        // no reader opens.
        if (canvas_->width() <= 0 || canvas_->height() <= 0) {
            showMessage(QString::fromUtf8(kNoPictureMessage), kMessageInformation);
            return;
        }
        if (savePictureAs_) savePictureAs_(*canvas_);
        break;
    case EditorToolbar::kUndoButton:
        undo();
        break;
    case EditorToolbar::kRedoButton:
        redo();
        break;
    case EditorToolbar::kResizeButton:
        if (refusedWithoutPicture()) return;
        openResizeDialog();
        break;
    case EditorToolbar::kRotateButton:
    case EditorToolbar::kFlipButton:
    case EditorToolbar::kSaturationButton:
    case EditorToolbar::kBrightnessButton:
    case EditorToolbar::kContrastButton: {
        if (refusedWithoutPicture()) return;
        const AdjustMode mode = index == EditorToolbar::kRotateButton       ? RotateMode
                                : index == EditorToolbar::kFlipButton       ? FlipMode
                                : index == EditorToolbar::kSaturationButton ? SaturationMode
                                : index == EditorToolbar::kBrightnessButton ? BrightnessMode
                                                                            : ContrastMode;
        openAdjustDialog(mode);
        break;
    }
    case EditorToolbar::kNegativeButton:
        if (refusedWithoutPicture()) return;
        makeNegative();
        break;
    case EditorToolbar::kExitButton:
        close();
        break;
    default:
        break;  // separators
    }
}

void ImageEditorWindow::onEditorToolbarDropDown() {
    if (refusedWithoutPicture()) return;
    // The menu's left edge 50 pixels left of the pointer, its top under the button.
    const QWidget* button = toolbar_->dropDownButton();
    const int y = button->mapToGlobal(QPoint(0, button->height())).y();
    channelMenu_->popup(QPoint(int(QCursor::pos().x() - 50), y));
}

void ImageEditorWindow::openRedAdjust() { openAdjustDialog(RedMode); }
void ImageEditorWindow::openGreenAdjust() { openAdjustDialog(GreenMode); }
void ImageEditorWindow::openBlueAdjust() { openAdjustDialog(BlueMode); }

void ImageEditorWindow::openAdjustDialog(AdjustMode mode) {
    AdjustDialog dialog(*picture_, mode, this);
    dialog.exec();
}

void ImageEditorWindow::openResizeDialog() {
    ResizeDialog dialog(*picture_, this);
    dialog.exec();
}

void ImageEditorWindow::openPicture() {
    QFileDialog dialog(this, QString::fromUtf8(kOpenDialogTitle), QString(),
                       DialogNameFilters(QString::fromUtf8(kOpenDialogFilter)).join(QStringLiteral(";;")));
    // Qt's own dialog everywhere, like the save dialog, showing the filter as it is written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(QString::fromUtf8(kOpenDialogName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    openPictureFile(dialog.selectedFiles().constFirst());
}

bool ImageEditorWindow::openPictureFile(const QString& path) {
    ByteBlock bytes = ReadWholeFile(path);
    if (bytes.empty()) {
        showMessage(QStringLiteral("无法读取图片文件“%1”。").arg(path), kMessageError, QStringLiteral("错误"));
        return false;
    }
    // A 24-bit BMP as this program writes them is drawn from its bytes, without a decoded copy.
    const QSize plainSize(PictureBytesWidth(bytes), PictureBytesHeight(bytes));
    const bool plain = IsPictureBytes(bytes) && PictureSizeAllowed(plainSize.width(), plainSize.height());
    const PictureFile file = plain ? PictureFile{PictureFileStatus::Loaded, {}, plainSize} : ReadPictureFile(bytes);
    if (file.status != PictureFileStatus::Loaded) {
        showMessage(OpenRefusalText(path, file), kMessageError, QStringLiteral("错误"));
        return false;
    }
    picture_->keepForUndo(std::move(bytes));
    // The new picture covers the whole canvas: the old pixels go before the new ones come.
    canvas_->releasePicture();
    MoveControl(*canvas_, {}, {}, file.size.width(), file.size.height());
    centreEditorCanvas();
    updateEditorScrollBars();
    if (file.picture) {
        canvas_->drawPicture(*file.picture, 0, 0);
    } else {
        canvas_->drawPictureBytes(picture_->undoStep().picture);
    }
    return true;
}

void ImageEditorWindow::drawOnCanvas(const ByteBlock& pictureBytes) {
    // The editor's own pictures are drawn from their bytes; only a file is decoded first.
    if (IsPictureBytes(pictureBytes)) {
        canvas_->drawPictureBytes(pictureBytes);
    } else if (const auto picture = LoadPicture(pictureBytes)) {
        canvas_->drawPicture(*picture, 0, 0);
    }
}

void ImageEditorWindow::undo() {
    picture_->undo();
    offerRedo();
}

void ImageEditorWindow::redo() {
    picture_->redo();
    offerUndo();
}

void ImageEditorWindow::makeNegative() {
    // The undo copy first; the canvas's own pixels are then inverted in place.
    picture_->before();
    InvertColours(*canvas_);
    picture_->after();
}
