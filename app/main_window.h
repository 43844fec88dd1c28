#pragma once
// The recorder's start window: menu bar, toolbar and the picture view that shows the latest
// shot. The client area is the part below the menu bar; its controls are placed by hand.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/files.h"

class Canvas;
class OpenRecordingDialog;
class QFrame;
class QLineEdit;
class QToolBar;
class RecordingControl;
class ShotScrollBar;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` is where the working folders are kept: the program's own folder.
    explicit MainWindow(const QString& programFolder = ProgramFolder());

    // Window events.
    void OnMainWindowCreated();  // the whole start-up; runs before the window is first shown
    void OnMainWindowResized();  // lays out the picture view for the current client area
    void OnMainWindowClosing();  // the window goes away: overlay and hotkeys are released
    void OnMainVerticalScroll();
    void OnMainHorizontalScroll();

    // Ends the program at once with exit code 0, without asking.
    [[noreturn]] void ExitProgram();

    // A click on the toolbar button at `buttonIndex` (separators counted, from 0).
    void OnMainToolbarButton(int buttonIndex);

    // Menu items.
    void OnStartRecordingMenu();
    void PlayRecording();
    void OnFullScreenShotMenu();
    void OnWindowShotMenu();
    void OnRegionShotMenu();
    void OpenImageEditor();
    void OnSavePictureMenu();
    void ClearShot();
    void OpenSoundSettings();
    void OpenSaveOptionsTab();
    void OpenHotkeyOptionsTab();
    void OnAboutMenu();

    // The hotkey message: F10, F11, F12 and F5 by the ids kept in the program-wide record.
    // Always 1.
    int OnHotkey(quintptr handle, int message, quintptr id, quintptr value);
    // Stops a running recording (F5, or the window activated again).
    void StopRecording();

    // The area below the menu bar, in which every control below is placed.
    QWidget* clientArea() const { return clientArea_; }
    int clientWidth() const;
    int clientHeight() const;

    QToolBar* mainToolbar() const { return mainToolbar_; }
    RecordingControl* recordingControl() const { return recordingControl_; }
    QFrame* toolbarRule() const { return toolbarRule_; }
    QFrame* shotFrame() const { return shotFrame_; }
    Canvas* shotCanvas() const { return shotCanvas_; }
    ShotScrollBar* shotVerticalScrollBar() const { return shotVerticalScrollBar_; }
    ShotScrollBar* shotHorizontalScrollBar() const { return shotHorizontalScrollBar_; }
    QLineEdit* versionBox() const { return versionBox_; }

    // Gives both bars their maximum for the canvas's current size (after a resize or a shot).
    void updateShotScrollMaxima();

    // The full-screen capture overlay while it is loaded; the capture code sets it when it
    // opens the overlay. Closing the main window or ending the program unloads it.
    void setCaptureOverlay(QWidget* overlay) { captureOverlay_ = overlay; }
    QWidget* captureOverlay() const { return captureOverlay_; }

    // Choosing and running a recording: by default the OpenRecordingDialog and RunFile; tests
    // put their own in. The chooser gets the folder to open in and gives the chosen file's full
    // name, empty when the user cancelled.
    using RecordingChooser = std::function<QString(const QString& initialFolder)>;
    using FileRunner = std::function<void(const QString& file)>;
    void setRecordingChooser(RecordingChooser chooser) { chooseRecording_ = std::move(chooser); }
    void setFileRunner(FileRunner runner) { runFile_ = std::move(runner); }
    OpenRecordingDialog& openRecordingDialog();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus();
    void createToolbar();
    void createPictureView();
    void ensureWorkingFolder(const QString& name);
    void releaseWindowResources();
    void chooseAndRunRecording();
    void savePictureFromEditor(Canvas& editorCanvas);

    QString programFolder_;
    QWidget* clientArea_ = nullptr;
    QToolBar* mainToolbar_ = nullptr;
    QFrame* toolbarRule_ = nullptr;
    QFrame* shotFrame_ = nullptr;
    Canvas* shotCanvas_ = nullptr;
    ShotScrollBar* shotVerticalScrollBar_ = nullptr;
    ShotScrollBar* shotHorizontalScrollBar_ = nullptr;
    QLineEdit* versionBox_ = nullptr;
    QPointer<QWidget> captureOverlay_;
    OpenRecordingDialog* openRecordingDialog_ = nullptr;
    RecordingChooser chooseRecording_;
    FileRunner runFile_;
    RecordingControl* recordingControl_ = nullptr;
};
