/*
 * Builds the options dialog: three tabbed pages of hand-placed controls and two buttons shared by
 * all pages. It fills the save page from SaveOptions while the dialog is built and writes it back
 * when the user saves. The two save-method radios enable or grey the folder box, the browse button
 * and the format radios together; the format radios only track each other. OpenOptionsWindow
 * raises a visible dialog of the owner's before it makes a new one, and each dialog deletes itself
 * on closing.
 */
#include "app/options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/save_options.h"
#include "platform/text_fit.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/windows.h"

namespace {

constexpr QPoint kWindowPlace{50, 50};
constexpr QSize kWindowSize{287, 199};

// Sets the widget's geometry and, when one is given, its object name, then hands back the same
// pointer, so a control is made, placed and stored in one expression.
template <typename W>
W* Place(W* widget, int x, int y, int width, int height, const char* name = nullptr) {
    widget->setGeometry(x, y, width, height);
    if (name) widget->setObjectName(QLatin1String(name));
    return widget;
}

// A sunken box outline used as a group frame; controls placed inside it take their coordinates
// from its corner.
QFrame* ShapeBox(QWidget* parent, int x, int y, int width, int height) {
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    return Place(box, x, y, width, height);
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int width, int height) {
    return Place(new QLabel(text, parent), x, y, width, height);
}

// The hotkey key list: A to Z at indices 0 to 25, then F1 to F12 at 26 to 37, so F10 sits at 26 +
// 9 = 35.
QStringList HotkeyLetters() {
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters << QString(QLatin1Char(c));
    for (int f = 1; f <= 12; ++f) letters << QStringLiteral("F%1").arg(f);
    return letters;
}

}  // namespace

OptionsWindow::OptionsWindow(QWidget* owner, const QString& programFolder)
    : QDialog(owner), programFolder_(programFolder) {
    // Closing deletes the dialog, so no pointer to it may be kept past that point;
    // OpenOptionsWindow finds open dialogs through the owner's children instead.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kOptionsWindowTitle);
    move(kWindowPlace);
    setFixedSize(kWindowSize);
    // The controls are placed for a 12-pixel Chinese font with narrow Latin letters; wider
    // fonts would be cut off.
    QFont small(QStringLiteral("WenQuanYi Micro Hei"));
    small.setPixelSize(12);
    setFont(small);

    optionsTabs_ = Place(new QTabWidget(this), -1, 0, 285, 184, "OptionsTabs");
    // The page tabs run along the bottom: the pages' contents end just above the two buttons,
    // which stand in the lower right of every page.
    optionsTabs_->setTabPosition(QTabWidget::South);
    auto* savePage = new QWidget;
    auto* hotkeyPage = new QWidget;
    auto* advancedPage = new QWidget;
    optionsTabs_->addTab(savePage, QStringLiteral("保存选项"));
    optionsTabs_->addTab(hotkeyPage, QStringLiteral("热键选项"));
    optionsTabs_->addTab(advancedPage, QStringLiteral("高级选项"));
    createSavePage(savePage);
    createHotkeyPage(hotkeyPage);
    createAdvancedPage(advancedPage);

    // The buttons belong to the dialog, not to a page; they are made after the tabs, so they stay
    // above them on every page.
    saveButton_ = Place(new QPushButton(QStringLiteral("保 存"), this), 137, 138, 64, 20, "OptionsSaveButton");
    exitButton_ = Place(new QPushButton(QStringLiteral("退 出"), this), 208, 138, 64, 20, "OptionsExitButton");
    connect(saveButton_, &QPushButton::clicked, this, &OptionsWindow::WriteSaveOptions);
    connect(exitButton_, &QPushButton::clicked, this, &OptionsWindow::CloseOptions);

    GrowControlsToText(*this);
    // The class must be on the X window before the window manager first sees it.
    SetWindowClass(*this, kOptionsWindowClass);
    // Must come last: it sets the radios, enables or greys the save controls and fills the folder
    // box, all of which must exist by now.
    OnOptionsWindowCreated();
}

void OptionsWindow::createSavePage(QWidget* page) {
    QFrame* folderFrame = ShapeBox(page, 10, 9, 263, 82);
    manualSaveRadio_ = Place(new QRadioButton(QStringLiteral("手动保存截屏图片"), folderFrame), 11, 5, 132, 24, "ManualSaveRadio");
    autoSaveRadio_ = Place(new QRadioButton(QStringLiteral("自动保存截屏图片(以截屏时间为文件名)"), folderFrame), 11, 26, 236, 24, "AutoSaveRadio");
    // Manual is the starting choice, matching the disabled look set below; OnOptionsWindowCreated
    // then replaces it with what the file holds.
    manualSaveRadio_->setChecked(true);
    Label(folderFrame, QStringLiteral("保存目录："), 8, 54, 54, 16);
    saveFolderBox_ = Place(new QLineEdit(folderFrame), 66, 51, 146, 20, "SaveFolderBox");
    browseButton_ = Place(new QPushButton(QStringLiteral("浏览"), folderFrame), 213, 53, 40, 20, "BrowseButton");

    QFrame* formatFrame = ShapeBox(page, 10, 98, 263, 36);
    Label(formatFrame, QStringLiteral("自动保存图片格式"), 8, 9, 99, 16);
    bmpFormatRadio_ = Place(new QRadioButton(QStringLiteral("BMP格式"), formatFrame), 110, 9, 64, 16, "BmpFormatRadio");
    jpegFormatRadio_ = Place(new QRadioButton(QStringLiteral("JPEG格式"), formatFrame), 184, 9, 72, 16, "JpegFormatRadio");
    bmpFormatRadio_->setChecked(true);
    // Called only once saveFolderBox_ exists, since it changes that box's palette.
    setSaveFolderBackground(kBoxDisabledColour);

    // clicked fires only on user clicks, not on setChecked, so the loading code can set the radios
    // without these handlers running. Each pair shares a frame, so Qt also keeps each pair
    // exclusive on its own.
    connect(manualSaveRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnManualSaveClicked);
    connect(autoSaveRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnAutoSaveClicked);
    connect(bmpFormatRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnBmpFormatClicked);
    connect(jpegFormatRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnJpegFormatClicked);
    connect(browseButton_, &QPushButton::clicked, this, &OptionsWindow::BrowseSaveFolder);
}

void OptionsWindow::createHotkeyPage(QWidget* page) {
    // Shown as laid out; nothing reads these controls (the hotkeys are fixed).
    QFrame* frame = ShapeBox(page, 10, 9, 263, 125);
    auto* note = Label(frame, QStringLiteral("    选择需要设置热键的操作并选择热键后按[保存]键保存然后再设置其他热键"), 15, 16, 232, 25);
    note->setWordWrap(true);
    Label(frame, QStringLiteral("选择要设置热键的操作"), 15, 46, 122, 16);
    hotkeyActionCombo_ = Place(new QComboBox(frame), 145, 44, 100, 20, "HotkeyActionCombo");
    hotkeyActionCombo_->addItems({QStringLiteral("全屏截图"), QStringLiteral("窗口截图"), QStringLiteral("选区截图"),
                                  QStringLiteral("终止录象")});
    hotkeyActionCombo_->setCurrentIndex(0);
    Place(new QCheckBox(QStringLiteral("Shift"), frame), 13, 74, 50, 20, "ShiftCheck");
    Label(frame, QStringLiteral("+"), 69, 74, 6, 20)->setAlignment(Qt::AlignCenter);
    Place(new QCheckBox(QStringLiteral("Ctrl"), frame), 83, 74, 44, 20, "CtrlCheck");
    Label(frame, QStringLiteral("+"), 132, 74, 6, 20)->setAlignment(Qt::AlignCenter);
    Place(new QCheckBox(QStringLiteral("Alt"), frame), 148, 74, 38, 20, "AltCheck");
    Label(frame, QStringLiteral("+"), 188, 74, 6, 20)->setAlignment(Qt::AlignCenter);
    hotkeyLetterCombo_ = Place(new QComboBox(frame), 200, 73, 44, 20, "HotkeyLetterCombo");
    hotkeyLetterCombo_->addItems(HotkeyLetters());
    hotkeyLetterCombo_->setCurrentIndex(35);  // F10
    popupAfterHotkeyCheck_ = Place(new QCheckBox(QStringLiteral("按下热键后立即弹出截图窗口"), frame), 13, 100, 192, 16,
                                   "PopupAfterHotkeyCheck");
    popupAfterHotkeyCheck_->setChecked(true);
}

void OptionsWindow::createAdvancedPage(QWidget* page) {
    QFrame* frame = ShapeBox(page, 10, 9, 263, 125);
    // Eight lines, the last one wrapped, in 111 pixels: an 11-pixel font on 12-pixel lines.
    const QString text = QStringLiteral(
        "<p style=\"line-height: 12px; -qt-line-height-type: fixed\">这里面的功能就交给各位了。<br><br>"
        "因为本人比较懒，所以……，请谅解！<br><br>需要完善功能：<br><br>"
        "1.快捷键 功能；<br>2.就是本窗口的高级功能了，我不知道要写什么高级功能。</p>");
    auto* label = Label(frame, text, 8, 8, 247, 111);
    label->setObjectName(QStringLiteral("AdvancedNote"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The smaller font is set on this label alone; the rest of the page keeps the dialog's
    // 12-pixel font.
    QFont compact = label->font();
    compact.setPixelSize(11);
    label->setFont(compact);
}

// Greys or enables the folder box, the browse button and both format radios together; the two
// method radios stay usable either way.
void OptionsWindow::setSaveControlsDisabled(bool disabled) {
    for (QWidget* control : {static_cast<QWidget*>(saveFolderBox_), static_cast<QWidget*>(browseButton_),
                             static_cast<QWidget*>(bmpFormatRadio_), static_cast<QWidget*>(jpegFormatRadio_)}) {
        control->setDisabled(disabled);
    }
}

// Remembers the colour in saveFolderBackground_ and paints it as the box's Base in all three
// colour groups, so the box shows it whether enabled, disabled or in an inactive window. For any
// other value only the low 24 bits are used, read as a QRgb.
void OptionsWindow::setSaveFolderBackground(quint32 colour) {
    saveFolderBackground_ = colour;
    QPalette palette = saveFolderBox_->palette();
    // The laid-out value is no colour: it stands for the box's look while it is disabled.
    const QColor base = colour == kBoxDisabledColour ? palette.color(QPalette::Disabled, QPalette::Window)
                                                     : QColor::fromRgb(colour & 0xFFFFFFu);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Inactive, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    saveFolderBox_->setPalette(palette);
}

// Reads the saved options afresh each time a dialog is built. Auto mode is decided by the method
// key alone; an empty Path shows the shots folder text instead, and any Mode that IsBmpMode
// rejects selects JPEG.
void OptionsWindow::OnOptionsWindowCreated() {
    const SaveOptions options(programFolder_);
    if (IsAutoSaveMethod(options.read(kSaveMethodKey))) {
        // The automatic layout, filled from Path and Mode.
        manualSaveRadio_->setChecked(false);
        autoSaveRadio_->setChecked(true);
        setSaveControlsDisabled(false);
        setSaveFolderBackground(kBoxWhite);
        const QString path = options.read(kSavePathKey);
        saveFolderBox_->setText(path.isEmpty() ? options.shotsFolderText() : path);
        if (IsBmpMode(options.read(kSaveModeKey))) {
            bmpFormatRadio_->setChecked(true);
            jpegFormatRadio_->setChecked(false);
        } else {
            jpegFormatRadio_->setChecked(true);
            bmpFormatRadio_->setChecked(false);
        }
        return;
    }
    // The manual layout; Path and Mode are not read, the format radios stay as laid out.
    manualSaveRadio_->setChecked(true);
    autoSaveRadio_->setChecked(false);
    setSaveControlsDisabled(true);
    setSaveFolderBackground(kBoxDisabledColour);
    // In manual mode the box shows the shots folder, greyed, which is also what WriteSaveOptions
    // stores as Path in that mode.
    saveFolderBox_->setText(options.shotsFolderText());
}

void OptionsWindow::OnManualSaveClicked() {
    setSaveControlsDisabled(true);
    setSaveFolderBackground(kBoxDisabledColour);
    manualSaveRadio_->setChecked(true);
    autoSaveRadio_->setChecked(false);
}

void OptionsWindow::OnAutoSaveClicked() {
    setSaveControlsDisabled(false);
    setSaveFolderBackground(kBoxWhite);
    manualSaveRadio_->setChecked(false);
    autoSaveRadio_->setChecked(true);
}

void OptionsWindow::OnBmpFormatClicked() {
    bmpFormatRadio_->setChecked(true);
    jpegFormatRadio_->setChecked(false);
}

void OptionsWindow::OnJpegFormatClicked() {
    jpegFormatRadio_->setChecked(true);
    bmpFormatRadio_->setChecked(false);
}

void OptionsWindow::BrowseSaveFolder() {
    // Opens on the folder in the box (or the nearest one above it that exists). Whatever comes
    // back is shown: choosing nothing empties the box.
    QString start = saveFolderBox_->text().trimmed();
    // Walks up one component per step until an existing folder is found; with only /a existing,
    // /a/b/c tries /a/b and then stops at /a. When a step no longer shortens the path, start is
    // emptied, which ends the loop, and the dialog opens with no folder given.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString parent = QFileInfo(QDir::cleanPath(start)).path();
        start = parent == QDir::cleanPath(start) ? QString() : parent;
    }
    saveFolderBox_->setText(QFileDialog::getExistingDirectory(this, QStringLiteral("保存目录"), start));
}

void OptionsWindow::WriteSaveOptions() {
    const SaveOptions options(programFolder_);
    const bool automatic = autoSaveRadio_->isChecked();
    // In manual mode the box is ignored and the shots folder is written as Path.
    const QString path = automatic ? saveFolderBox_->text() : options.shotsFolderText();
    // "config.ini" holds GBK text: a folder whose name GBK cannot spell would be dropped, and
    // the shots would go elsewhere without a word.
    const bool pathStorable = ToGbkExact(path).has_value();
    if (automatic && !pathStorable) {
        ShowMessage(QStringLiteral("选项没有保存：保存目录“%1”含有配置文件无法保存的字符。\n请选择其他文件夹。").arg(path),
                    kMessageError, QStringLiteral("错误"), this);
        return;
    }
    // Each write call comes before && written, so all three keys are still tried after an earlier
    // failure. Manual mode writes an empty method and kJpegMode; auto mode writes kAutoSaveMethod
    // and the checked format.
    bool written = options.write(kSaveMethodKey, automatic ? kAutoSaveMethod : QString());
    // By hand, Path is never read: a program folder GBK cannot spell is no reason to refuse.
    written = (options.write(kSavePathKey, path) || !pathStorable) && written;
    written = options.write(kSaveModeKey, automatic && bmpFormatRadio_->isChecked() ? kBmpMode : kJpegMode) && written;
    if (!written) {
        ShowMessage(QStringLiteral("选项没有保存：无法写入配置文件。\n\n%1").arg(QDir::toNativeSeparators(options.file())),
                    kMessageError, QStringLiteral("错误"), this);
        return;
    }
    // Reached only after every write succeeded; with WA_DeleteOnClose, closing also deletes the
    // dialog.
    close();
}

void OptionsWindow::CloseOptions() { close(); }

// Reuses the owner's visible options dialog if there is one, switching it to page when one is
// given; if several are visible, the last one found is raised. Without an owner a new dialog is
// always made.
void OpenOptionsWindow(QWidget* owner, bool modal, std::optional<int> page, const QString& programFolder) {
    OptionsWindow* window = nullptr;
    if (owner) {
        for (auto* open : owner->findChildren<OptionsWindow*>(Qt::FindDirectChildrenOnly)) {
            if (open->isVisible()) window = open;
        }
    }
    if (window) {
        if (page) window->optionsTabs()->setCurrentIndex(*page);
        window->raise();
        window->activateWindow();
        return;
    }
    window = new OptionsWindow(owner, programFolder);  // deletes itself when closed
    // exec blocks until the dialog closes, and nothing touches the dialog after that, since its
    // closing schedules its deletion; page is not applied in this form.
    if (modal) {
        window->exec();
        return;
    }
    window->show();
    // Page indices follow the addTab order: 0 save, 1 hotkeys, 2 advanced.
    if (page) window->optionsTabs()->setCurrentIndex(*page);
}
