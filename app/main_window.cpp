#include "app/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

#include "app/about_window.h"
#include "app/global_state.h"
#include "app/hotkey_dispatch.h"
#include "app/main_window_layout.h"
#include "app/open_recording_dialog.h"
#include "app/options_window.h"
#include "app/picture_saving.h"
#include "app/screen_capture.h"
#include "app/recording_control.h"
#include "app/shot_presence.h"
#include "app/shot_scroll_bar.h"
#include "app/skin_setup.h"
#include "app/sound_options.h"
#include "app/toolbar_pictures.h"
#include "app/update_check.h"
#include "app/working_folders.h"
#include "editor/image_editor_window.h"
#include "platform/canvas.h"
#include "platform/hotkeys.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/sound.h"

namespace {

constexpr int kStartClientHeight = 450;

// The toolbar, in button order; an entry without a caption is a separator. `picture` indexes the
// toolbar's image list.
struct ToolbarEntry {
    const char* caption;
    const char* hint;
    int picture;
};

constexpr ToolbarEntry kMainToolbar[] = {
    {"开始录象", "开始屏幕录象", 11},
    {"播放录象", "播放录象文件", 10},
    {nullptr, nullptr, -1},
    {"全屏截图", "全屏截图", 18},
    {"窗口截图", "活动窗口截图", 15},
    {"自由截图", "指定范围截图", 8},
    {nullptr, nullptr, -1},
    {"保存图片", "保存截屏图片", 2},
    {"清除图片", "清除截屏图片", 13},
    {nullptr, nullptr, -1},
    {"图片处理", "打开图片处理器", 20},
    {nullptr, nullptr, -1},
    {"选项", "选项", 12},
    {nullptr, nullptr, -1},
    {"关于", "关于本程序", 19},
    {"退出", "退出本程序", 17},
};

constexpr int kStartRecordingButton = 0;
constexpr int kPlayRecordingButton = 1;
constexpr int kFullScreenShotButton = 3;
constexpr int kWindowShotButton = 4;
constexpr int kRegionShotButton = 5;
constexpr int kSaveShotButton = 7;
constexpr int kClearShotButton = 8;
constexpr int kOptionsButton = 12;
constexpr int kImageEditorButton = 10;
constexpr int kAboutButton = 14;
constexpr int kExitButton = 15;

// One menu item; an entry without a name is a separator line. A shot waits until the menu has
// gone from the screen and the window has repainted what it covered.
struct MenuItemEntry {
    const char* name;
    const char* caption;
    void (MainWindow::*handler)();
    bool afterMenuCloses = false;
};

struct MenuEntry {
    const char* name;
    const char* title;
    std::initializer_list<MenuItemEntry> items;
};

const MenuEntry kMenus[] = {
    {"CaptureMenu",
     "捕获操作",
     {{"StartRecordingItem", "开始录象", &MainWindow::OnStartRecordingMenu},
      {"PlayRecordingItem", "播放录象", &MainWindow::PlayRecording},
      {nullptr, nullptr, nullptr},
      {"FullScreenShotItem", "全屏截图", &MainWindow::OnFullScreenShotMenu, true},
      {"WindowShotItem", "窗口截图", &MainWindow::OnWindowShotMenu, true},
      {"RegionShotItem", "选取截图", &MainWindow::OnRegionShotMenu, true},
      {nullptr, nullptr, nullptr},
      {"ExitItem", "退出程序", &MainWindow::ExitProgram}}},
    {"PictureMenu",
     "图片操作",
     {{"ImageEditorItem", "图片处理", &MainWindow::OpenImageEditor},
      {nullptr, nullptr, nullptr},
      {"SavePictureItem", "保存图片", &MainWindow::OnSavePictureMenu},
      {"ClearPictureItem", "清除图片", &MainWindow::ClearShot}}},
    {"SettingsMenu",
     "程序设置",
     {{"SoundOptionsItem", "录音选项", &MainWindow::OpenSoundSettings},
      {nullptr, nullptr, nullptr},
      {"SaveOptionsItem", "保存选项", &MainWindow::OpenSaveOptionsTab},
      {nullptr, nullptr, nullptr},
      {"HotkeyOptionsItem", "热键选项", &MainWindow::OpenHotkeyOptionsTab}}},
    {"HelpMenu", "帮助", {{"AboutItem", "关于", &MainWindow::OnAboutMenu}}},
};

// The shots of `window`, taken by an object made on first use.
ScreenCapture& ShotsOf(MainWindow& window, const QString& programFolder) {
    if (auto* capture = window.findChild<ScreenCapture*>(QString(), Qt::FindDirectChildrenOnly)) return *capture;
    ShotView view;
    view.mainWindow = &window;
    view.shotCanvas = window.shotCanvas();
    view.horizontalBar = window.shotHorizontalScrollBar();
    view.verticalBar = window.shotVerticalScrollBar();
    view.setScrollRanges = [&window] { window.updateShotScrollMaxima(); };
    view.overlayLoaded = [&window](QWidget* overlay) { window.setCaptureOverlay(overlay); };
    view.programFolder = programFolder;
    return *new ScreenCapture(view, &window);  // owned by the window
}

}  // namespace

MainWindow::MainWindow(const QString& programFolder) : programFolder_(programFolder) {
    setObjectName("MainWindow");
    setWindowTitle("屏幕VexcapV1.3.0");

    // The client area gets an X window of its own, so that its size can be checked from outside
    // the program as well.
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    clientArea_->setAttribute(Qt::WA_NativeWindow);
    // Keeps the picture view's sizes positive, whatever the user drags the window to.
    clientArea_->setMinimumSize(160, 120);
    setCentralWidget(clientArea_);

    createMenus();
    createPictureView();
    createToolbar();
    recordingControl_ = new RecordingControl(this, RecordingControl::DefaultParts(programFolder_));

    clientArea_->installEventFilter(this);
    resize(675, 479);
    move(50, 50);
}

void MainWindow::createMenus() {
    for (const MenuEntry& entry : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.title));
        menu->setObjectName(entry.name);
        for (const MenuItemEntry& item : entry.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(item.name);
            connect(action, &QAction::triggered, this, [this, handler = item.handler] { (this->*handler)(); },
                    item.afterMenuCloses ? Qt::QueuedConnection : Qt::AutoConnection);
        }
    }
}

void MainWindow::createPictureView() {
    toolbarRule_ = new QFrame(clientArea_);
    toolbarRule_->setObjectName("ToolbarRule");
    toolbarRule_->setFrameShape(QFrame::HLine);
    toolbarRule_->setFrameShadow(QFrame::Sunken);
    toolbarRule_->setGeometry(-5, 37, 797, 6);

    shotFrame_ = new QFrame(clientArea_);
    shotFrame_->setObjectName("ShotFrame");
    shotFrame_->setGeometry(0, 42, 552, 324);
    shotFrame_->setBackgroundRole(QPalette::Mid);
    shotFrame_->setAutoFillBackground(true);

    shotCanvas_ = new Canvas(shotFrame_);
    shotCanvas_->setObjectName("ShotCanvas");
    shotCanvas_->setGeometry(0, 0, 38, 36);

    shotVerticalScrollBar_ = new ShotScrollBar(Qt::Vertical, clientArea_);
    shotVerticalScrollBar_->setObjectName("ShotVerticalScrollBar");
    shotVerticalScrollBar_->setGeometry(554, 41, 16, 320);
    connect(shotVerticalScrollBar_, &QScrollBar::valueChanged, this, &MainWindow::OnMainVerticalScroll);

    shotHorizontalScrollBar_ = new ShotScrollBar(Qt::Horizontal, clientArea_);
    shotHorizontalScrollBar_->setObjectName("ShotHorizontalScrollBar");
    shotHorizontalScrollBar_->setGeometry(0, 368, 552, 16);
    connect(shotHorizontalScrollBar_, &QScrollBar::valueChanged, this, &MainWindow::OnMainHorizontalScroll);

    versionBox_ = new QLineEdit("2", clientArea_);
    versionBox_->setObjectName("VersionBox");
    versionBox_->setGeometry(576, 72, 40, 16);
    versionBox_->hide();
}

void MainWindow::createToolbar() {
    mainToolbar_ = new QToolBar(clientArea_);
    mainToolbar_->setObjectName("MainToolbar");
    mainToolbar_->setMovable(false);
    mainToolbar_->setFloatable(false);
    mainToolbar_->setIconSize(kToolbarPictureSize);
    mainToolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainToolbar_->setGeometry(0, 0, 794, 40);

    int index = 0;
    for (const ToolbarEntry& entry : kMainToolbar) {
        if (!entry.caption) {
            mainToolbar_->addSeparator();
        } else {
            QAction* action = mainToolbar_->addAction(
                QIcon(QPixmap::fromImage(ToolbarPicture(entry.picture))), QString::fromUtf8(entry.caption));
            action->setToolTip(QString::fromUtf8(entry.hint));
            connect(action, &QAction::triggered, this, [this, index] { OnMainToolbarButton(index); });
        }
        ++index;
    }
}

int MainWindow::clientWidth() const { return clientArea_->width(); }

int MainWindow::clientHeight() const { return clientArea_->height(); }

void MainWindow::OnMainWindowCreated() {
    ApplyEmbeddedSkin(9);

    // A client area 450 pixels high below the menu bar; the width stays the form's. The
    // layout is brought up to date first, since the window may not have been shown yet.
    layout()->invalidate();
    layout()->activate();
    resize(width(), height() + kStartClientHeight - clientHeight());

    // The working folders beside the program.
    ensureWorkingFolder(kRecordingsFolderName);
    ensureWorkingFolder(kShotsFolderName);

    // An all-zero "配置.ini" makes the whole start-up run again, nested; that inner run
    // registers the keys and starts the update check, so this one ends here.
    if (ApplySoundOptionsAtStartup(MainSoundRecorder(), SoundOptionsPath(programFolder_),
                                   [this] { OnMainWindowCreated(); }, this)) {
        return;
    }

    Globals().isRecording = 0;

    // No picture.
    shotCanvas_->resize(2, 2);

    GlobalState& g = Globals();
    g.fullScreenHotkeyId = RegisterHotkey(quintptr(winId()), 0, kVkF10);
    g.windowHotkeyId = RegisterHotkey(quintptr(winId()), 0, kVkF11);
    g.regionHotkeyId = RegisterHotkey(quintptr(winId()), 0, kVkF12);
    g.stopHotkeyId = RegisterHotkey(quintptr(winId()), 0, kVkF5);
    // Keys that another program holds (another copy of this one, say) do nothing here: say so
    // once, over the window as soon as it shows.
    const QString heldNotice = HeldHotkeysNotice(g, HotkeyHeldElsewhere);
    if (!heldNotice.isEmpty()) {
        QTimer::singleShot(0, this, [this, heldNotice] { ShowMessage(heldNotice, kMessageWarning, {}, this); });
    }
    HookWindowMessage(quintptr(winId()), kHotkeyMessage,
                      [this](quintptr handle, int message, quintptr id, quintptr value) {
                          return OnHotkey(handle, message, id, value);
                      });

    // Off this thread: the window shows at once, the page opens when the answer comes.
    StartUpdateCheck(this, versionBox_->text());
}

void MainWindow::ensureWorkingFolder(const QString& name) {
    CreateFolder(programFolder_ + "/" + name);
}

void MainWindow::OnMainWindowResized() {
    const QSize client(clientWidth(), clientHeight());

    shotFrame_->setGeometry(ShotFrameRect(shotFrame_->geometry(), client));
    toolbarRule_->setGeometry(ToolbarRuleRect(toolbarRule_->geometry(), width()));
    shotHorizontalScrollBar_->setGeometry(
        ShotHorizontalBarRect(shotHorizontalScrollBar_->geometry(), client, shotFrame_->width()));
    shotVerticalScrollBar_->setGeometry(
        ShotVerticalBarRect(shotVerticalScrollBar_->geometry(), client, shotFrame_->geometry()));
    shotCanvas_->move(0, 0);
    updateShotScrollMaxima();
    shotHorizontalScrollBar_->setValue(0);
    shotVerticalScrollBar_->setValue(0);
}

void MainWindow::updateShotScrollMaxima() {
    shotHorizontalScrollBar_->setMaxPosition(ShotScrollMaximum(shotCanvas_->width(), shotFrame_->width()));
    shotVerticalScrollBar_->setMaxPosition(ShotScrollMaximum(shotCanvas_->height(), shotFrame_->height()));
    // A page is one frame's worth, which also sizes the bars' handles.
    shotHorizontalScrollBar_->setPageStep(std::max(1, shotFrame_->width()));
    shotVerticalScrollBar_->setPageStep(std::max(1, shotFrame_->height()));
}

void MainWindow::OnMainVerticalScroll() {
    if (ShotCanvasScrolls(shotCanvas_->height(), shotFrame_->height())) {
        shotCanvas_->move(shotCanvas_->x(), -shotVerticalScrollBar_->value());
    }
}

void MainWindow::OnMainHorizontalScroll() {
    if (ShotCanvasScrolls(shotCanvas_->width(), shotFrame_->width())) {
        shotCanvas_->move(-shotHorizontalScrollBar_->value(), shotCanvas_->y());
    }
}

void MainWindow::releaseWindowResources() {
    // A recording still running or being finished is completed before anything goes.
    recordingControl_->finishBeforeExit();
    // The capture overlay goes with the window.
    if (captureOverlay_) {
        captureOverlay_->close();
        captureOverlay_->deleteLater();
        captureOverlay_ = nullptr;
    }
    // The hotkeys, in the order they were registered.
    const GlobalState& g = Globals();
    const auto handle = quintptr(winId());
    UnregisterHotkey(handle, g.fullScreenHotkeyId);
    UnregisterHotkey(handle, g.windowHotkeyId);
    UnregisterHotkey(handle, g.regionHotkeyId);
    UnregisterHotkey(handle, g.stopHotkeyId);
}

void MainWindow::OnMainWindowClosing() { releaseWindowResources(); }

void MainWindow::ExitProgram() {
    releaseWindowResources();
    EndProgram(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    OnMainWindowClosing();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clientArea_ && event->type() == QEvent::Resize) OnMainWindowResized();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::OnMainToolbarButton(int buttonIndex) {
    // The separators (2, 6, 9, 11, 13) have no action.
    switch (buttonIndex) {
    case kStartRecordingButton:
        recordingControl_->StartRecording();
        break;
    case kPlayRecordingButton:
        chooseAndRunRecording();  // the folder is not made here
        break;
    case kFullScreenShotButton:
        ShotsOf(*this, programFolder_).CaptureFullScreen();
        break;
    case kWindowShotButton:
        // Minimised around the shot, so that the window behind it is in front.
        setWindowState(Qt::WindowMinimized);
        ShotsOf(*this, programFolder_).CaptureForegroundWindow();
        setWindowState(Qt::WindowNoState);
        break;
    case kRegionShotButton:
        ShotsOf(*this, programFolder_).BeginRegionCapture();
        break;
    case kSaveShotButton:
        if (!ShotMayBeSaved(shotCanvas_->width(), shotCanvas_->height())) {
            ShowMessage("没找到需要保存的图片！", kMessageInformation, {}, this);
            break;
        }
        SavePictureAs(*shotCanvas_, this, programFolder_);
        break;
    case kClearShotButton:
        ClearShot();
        break;
    case kOptionsButton:
        OpenOptionsWindow(this, true, std::nullopt, programFolder_);
        break;
    case kImageEditorButton:
        OpenImageEditor();
        break;
    case kAboutButton:
        OnAboutMenu();
        break;
    case kExitButton:
        ExitProgram();
    default:  // separators
        break;
    }
}

void MainWindow::OnAboutMenu() {
    AboutWindow about;  // modal, with no owner
    about.exec();
}


void MainWindow::OnStartRecordingMenu() { recordingControl_->StartRecording(); }

// The menu form makes the recordings folder first; the toolbar form does not.
void MainWindow::PlayRecording() {
    ensureWorkingFolder(kRecordingsFolderName);
    chooseAndRunRecording();
}

void MainWindow::OnFullScreenShotMenu() { ShotsOf(*this, programFolder_).CaptureFullScreen(); }
void MainWindow::OnWindowShotMenu() { ShotsOf(*this, programFolder_).CaptureForegroundWindow(); }
void MainWindow::OnRegionShotMenu() { ShotsOf(*this, programFolder_).BeginRegionCapture(); }
void MainWindow::OnSavePictureMenu() { SavePictureAs(*shotCanvas_, this, programFolder_); }
void MainWindow::OpenSoundSettings() { ::OpenSoundSettings(MainSoundRecorder(), SoundOptionsPath(programFolder_), this); }

int MainWindow::OnHotkey(quintptr, int, quintptr id, quintptr) {
    switch (HotkeyActionFor(Globals(), id)) {
    case HotkeyAction::FullScreenShot:
        OnFullScreenShotMenu();
        break;
    case HotkeyAction::WindowShot:
        OnWindowShotMenu();  // the window in front is taken as it is, not minimised first
        break;
    case HotkeyAction::RegionShot:
        OnRegionShotMenu();
        break;
    case HotkeyAction::StopRecording:
        StopRecording();
        break;
    case HotkeyAction::None:
        break;
    }
    return 1;
}

void MainWindow::StopRecording() { recordingControl_->StopRecording(); }
void MainWindow::OpenSaveOptionsTab() { OpenOptionsWindow(this, false, 0, programFolder_); }
void MainWindow::OpenHotkeyOptionsTab() { OpenOptionsWindow(this, false, 1, programFolder_); }

OpenRecordingDialog& MainWindow::openRecordingDialog() {
    if (!openRecordingDialog_) openRecordingDialog_ = new OpenRecordingDialog(this);
    return *openRecordingDialog_;
}

void MainWindow::chooseAndRunRecording() {
    const QString folder = programFolder_ + "/" + kRecordingsFolderName;
    const QString file = chooseRecording_ ? chooseRecording_(folder) : openRecordingDialog().choose(folder);
    if (file.isEmpty()) return;
    // The recording plays in a process of its own; nothing here waits for it.
    if (runFile_) {
        runFile_(file);
        return;
    }
    QString reason;
    if (!RunFile(file, &reason)) {
        ShowMessage(QStringLiteral("无法播放录象文件：%1\n%2").arg(file, reason), kMessageError, QStringLiteral("错误"), this);
    }
}

void MainWindow::ClearShot() {
    // A canvas 2 pixels or less either way holds no picture worth asking about.
    if (!ShotMayBeCleared(shotCanvas_->width(), shotCanvas_->height())) return;
    if (ShowMessage("确定要清除当前的图片吗？", kMessageOkCancelQuestion, "询问", this) != 0) return;
    // The scroll bars keep their ranges: a canvas smaller than the frame never scrolls.
    MoveControl(*shotCanvas_, 0, 0, 2, 2);
    ClearCanvas(*shotCanvas_);
}

void MainWindow::OpenImageEditor() {
    // Modal over this window; the editor saves through the program's one save dialog.
    ImageEditorWindow editor(*shotCanvas_, Globals(), this,
                             [this](Canvas& canvas) { savePictureFromEditor(canvas); });
    editor.exec();
}

void MainWindow::savePictureFromEditor(Canvas& editorCanvas) {
    // The dialog belongs to this window. While the editor is in front it stands over the editor
    // instead, or the window manager would lift this window above the editor along with it.
    SavePictureDialog& dialog = SavePictureDialog::shared(this);
    dialog.winId();
    QWindow* dialogWindow = dialog.windowHandle();
    QWindow* owner = dialogWindow->transientParent();
    dialogWindow->setTransientParent(editorCanvas.window()->windowHandle());
    SavePictureAs(editorCanvas, this, programFolder_);
    dialogWindow->setTransientParent(owner);
}
