#pragma once
// The user-interface side of a screen recording: the file name, the minimised window with its
// blinking icon, the recorder thread and its sound, the stop, and the notice while the file is
// finished. Owned by the main window.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>

#include "app/engine/recorder_engine.h"
#include "app/engine/recorder_notifier.h"
#include "app/engine/screen_source.h"
#include "app/engine/sound_step.h"

class ProcessingWindow;

// The 16 x 16 icon that blinks in the window's corner while a recording runs.
QIcon RecordingIcon();

// The save dialog for a new recording, opened in `folder`; the chosen file, empty on cancel.
QString AskNewRecordingName(QWidget* parent, const QString& folder);

class RecordingControl : public QObject, private RecorderNotifier {
    Q_OBJECT
public:
    // What recordings are made with; the program uses DefaultParts, tests their own.
    struct Parts {
        QString recordingsFolder;
        std::function<QString(QWidget* window, const QString& folder)> askFileName;
        std::unique_ptr<ScreenSource> screen;
        std::unique_ptr<SoundStep> sound;
        ByteView playerImage;
        std::size_t bufferBytes = kBlockBufferBytes;
        std::function<int()> screenWidth;
        std::function<int()> screenHeight;
    };
    // The X screen, the program's sound recorder, the recordings folder "录象文件" beside the
    // program and the player this program carries.
    static Parts DefaultParts(const QString& programFolder);

    RecordingControl(QWidget* window, Parts parts);
    ~RecordingControl() override;  // a recording still running is stopped and finished first

    void StartRecording();
    void StopRecording();
    void OnMainWindowActivated();
    void BlinkRecordingIcon();

    // Stops a running recording and returns once its file is complete; the windows keep
    // painting meanwhile. For the end of the program.
    void finishBeforeExit();
    // The same when the display is gone: nothing is shown, the thread is waited for as it is.
    void finishWithoutDisplay();
    // From now on the program is ending with nobody to answer (a termination signal): what
    // a recording's end has to say goes to the error output instead of a box that would hold
    // the end up.
    void askNothingMore() { askNothing_ = true; }

    // The recorder thread is running (recording, or finishing the file).
    bool recorderRunning() const { return thread_.joinable(); }
    const QTimer& blinkTimer() const { return blinkTimer_; }
    ProcessingWindow* processingWindow() const { return processingWindow_.get(); }

signals:
    // A recording's file is complete (ok) or could not be written (the user has been told).
    void recordingFinished(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginRecordingSession(const QString& fileName);
    void RequestRecorderStop();
    void waitForRecorder();
    void onRecorderFinished(int generation, const RecordingResult& result);
    // A box, or the error output once nobody is asked anything any more.
    void tell(const QString& text, int flags, const QString& title);

    // Called on the recorder thread; they post to this object and return at once.
    void processingStarted() override;
    void processingEnded() override;

    QWidget* window_;
    Parts parts_;
    QTimer blinkTimer_;
    std::unique_ptr<RecorderEngine> engine_;
    std::thread thread_;
    int generation_ = 0;  // counts recorder threads, so that a late result finds its own
    // Set once the window system has minimised the window after a recording began: only an
    // activation after that is the user's stop, not one left over from the file dialog.
    bool stopOnActivation_ = false;
    bool askNothing_ = false;
    std::unique_ptr<ProcessingWindow> processingWindow_;
};
