#include "app/recording_control.h"

#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "app/engine/recorder_sound.h"
#include "app/engine/screen_source.h"
#include "app/global_state.h"
#include "app/picture_saving.h"
#include "app/player_image.h"
#include "app/processing_window.h"
#include "app/working_folders.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/windows.h"

namespace {

constexpr int kBlinkPeriodMs = 100;
const QString kRecordingFilter = QStringLiteral("录像文件(*.exe)|*.exe");

}  // namespace

QIcon RecordingIcon() {
    // A red recording light: a dark ring around a red disc with a small highlight.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(128, 0, 0));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(1, 1, 13, 13);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(5, 4, 2, 2);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QString AskNewRecordingName(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QStringLiteral("请输入文件名"));
    dialog.setObjectName(QStringLiteral("NewRecordingDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(DialogNameFilters(kRecordingFilter));
    dialog.setDefaultSuffix(QStringLiteral("exe"));
    dialog.setDirectory(folder);
    dialog.selectFile(QStringLiteral("未命名"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

RecordingControl::Parts RecordingControl::DefaultParts(const QString& programFolder) {
    Parts parts;
    parts.recordingsFolder = programFolder + "/" + kRecordingsFolderName;
    parts.askFileName = AskNewRecordingName;
    parts.screen = std::make_unique<LiveScreenSource>();
    parts.sound = std::make_unique<RecorderSound>(MainSoundRecorder(),
                                                  parts.recordingsFolder + QStringLiteral("/temp.wav"));
    parts.playerImage = PlayerImageBytes();
    parts.screenWidth = ScreenWidth;
    parts.screenHeight = ScreenHeight;
    return parts;
}

RecordingControl::RecordingControl(QWidget* window, Parts parts)
    : QObject(window), window_(window), parts_(std::move(parts)) {
    blinkTimer_.setObjectName(QStringLiteral("BlinkTimer"));
    connect(&blinkTimer_, &QTimer::timeout, this, &RecordingControl::BlinkRecordingIcon);
    window_->installEventFilter(this);
}

RecordingControl::~RecordingControl() {
    // Nothing may be left writing into the file when the program goes: stop and wait. The
    // recorder thread never waits for this thread, so joining here cannot deadlock.
    if (thread_.joinable()) {
        Globals().stopRequested = 1;
        thread_.join();
    }
}

void RecordingControl::StartRecording() {
    CreateFolder(parts_.recordingsFolder);
    const QString fileName = parts_.askFileName(window_, parts_.recordingsFolder);
    if (!fileName.isEmpty()) {
        stopOnActivation_ = false;
        // The window system's answer to the minimising comes to the native window, not to the
        // widget; the handle exists once the window has been shown.
        if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
        window_->showMinimized();
        Globals().isRecording = 1;
        blinkTimer_.start(kBlinkPeriodMs);
        BeginRecordingSession(fileName);
    }
}

void RecordingControl::BeginRecordingSession(const QString& fileName) {
    // The previous recording's file is finished before anything it uses is replaced.
    waitForRecorder();

    const int width = parts_.screenWidth();
    const int height = parts_.screenHeight();
    Globals().stopRequested = 0;
    parts_.sound->start();
    const std::int32_t soundStartedMs = UptimeMs();
    if (!engine_) {
        engine_ = std::make_unique<RecorderEngine>(*parts_.screen, *parts_.sound,
                                                   static_cast<RecorderNotifier&>(*this));
    }
    RecorderSettings settings;
    settings.path = fileName;
    settings.playerImage = parts_.playerImage;
    settings.width = width;
    settings.height = height;
    settings.bufferBytes = parts_.bufferBytes;
    settings.startMs = soundStartedMs;
    const int generation = ++generation_;
    thread_ = std::thread([this, settings, generation] {
        const RecordingResult result = engine_->recorderThreadMain(settings, Globals().stopRequested);
        QMetaObject::invokeMethod(
            this, [this, generation, result] { onRecorderFinished(generation, result); }, Qt::QueuedConnection);
    });
}

void RecordingControl::StopRecording() {
    GlobalState& g = Globals();
    if (g.isRecording != 1) return;
    RequestRecorderStop();
    blinkTimer_.stop();
    g.isRecording = 0;
    window_->setWindowIcon(QIcon());
    FlushWindowRequests();
    stopOnActivation_ = false;
}

void RecordingControl::RequestRecorderStop() { Globals().stopRequested = 1; }

void RecordingControl::OnMainWindowActivated() {
    if (!stopOnActivation_) return;
    StopRecording();
}

void RecordingControl::BlinkRecordingIcon() {
    // Whether the window has an icon of its own (an empty one means none).
    if (!window_->testAttribute(Qt::WA_SetWindowIcon)) {
        window_->setWindowIcon(RecordingIcon());
    } else {
        window_->setWindowIcon(QIcon());
    }
    // A minimised window paints nothing, and nothing else would send the change on to the
    // window manager for a while.
    FlushWindowRequests();
}

void RecordingControl::finishBeforeExit() {
    StopRecording();
    waitForRecorder();
}

void RecordingControl::finishWithoutDisplay() {
    Globals().isRecording = 0;
    Globals().stopRequested = 1;
    if (thread_.joinable()) thread_.join();
}

void RecordingControl::waitForRecorder() {
    if (!thread_.joinable()) return;
    Globals().stopRequested = 1;
    QEventLoop loop;
    const auto connection = connect(this, &RecordingControl::recordingFinished, &loop, &QEventLoop::quit);
    while (thread_.joinable()) {
        // No local loop can run once the application is quitting: wait for the thread itself then.
        if (loop.exec() < 0 && thread_.joinable()) {
            thread_.join();
            break;
        }
    }
    disconnect(connection);
}

void RecordingControl::onRecorderFinished(int generation, const RecordingResult& result) {
    // A result posted by a thread that waitForRecorder already joined has nothing left to do,
    // and must not join the next recording's thread.
    if (generation != generation_ || !thread_.joinable()) return;
    thread_.join();
    if (!result.ok) {
        // The recording could not go on: take the window out of the recording state first.
        StopRecording();
        if (window_->isMinimized() && !askNothing_) window_->showNormal();
        tell(result.error, kMessageError, QStringLiteral("错误"));
    } else if (!result.notice.isEmpty()) {
        tell(result.notice, kMessageInformation, QString());
    }
    emit recordingFinished(result.ok);
}

void RecordingControl::tell(const QString& text, int flags, const QString& title) {
    if (askNothing_) {
        qWarning("%s", qUtf8Printable(text));
    } else {
        ShowMessage(text, flags, title);
    }
}

void RecordingControl::processingStarted() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            processingWindow_ = std::make_unique<ProcessingWindow>();
            processingWindow_->show();
            SetWaitCursor();
        },
        Qt::QueuedConnection);
}

void RecordingControl::processingEnded() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            RestoreCursor();
            processingWindow_.reset();
        },
        Qt::QueuedConnection);
}

bool RecordingControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::WindowActivate) OnMainWindowActivated();
    } else if (QWindow* handle = window_->windowHandle(); watched == handle && event->spontaneous()) {
        // Only the window system's word that the window is minimised (or off the screen) arms
        // the stop. Activations and deactivations before it are left over from the menu and the
        // file dialog, in whatever order a busy display delivers them; the hide that Qt sends
        // itself on our minimising request is no proof either.
        const bool minimised = (event->type() == QEvent::WindowStateChange &&
                                (handle->windowStates() & Qt::WindowMinimized)) ||
                               (event->type() == QEvent::Expose && !handle->isExposed());
        if (minimised && Globals().isRecording == 1) stopOnActivation_ = true;
    }
    return QObject::eventFilter(watched, event);
}
