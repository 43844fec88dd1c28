// The main window's own commands: clearing the shot, choosing and running a recording, and
// opening the image editor over the window with the program's save dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <functional>
#include <vector>

#include "app/global_state.h"
#include "app/main_window.h"
#include "app/open_recording_dialog.h"
#include "app/picture_saving.h"
#include "app/program_entry.h"
#include "app/shot_presence.h"
#include "app/shot_scroll_bar.h"
#include "editor/editor_toolbar.h"
#include "editor/image_editor_window.h"
#include "platform/canvas.h"
#include "support/test_util.h"

namespace {

// The folders the program keeps under its own folder, by these names.
const QString kRecordingsFolder = QStringLiteral("录象文件");
const QString kShotsFolder = QStringLiteral("截屏文件");
// These are positions in the main toolbar's action list. Separators count as actions there, so any
// change to the toolbar shifts them.
constexpr int kPlayRecordingButton = 1;
constexpr int kClearShotButton = 8;
constexpr int kImageEditorButton = 10;

// A picture in which every pixel differs from its neighbours and from white.
QImage Pattern(int width, int height) {
    // No channel reaches 255 (red and green stay under 200, blue under 250), so no pixel is white.
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 7) % 200, (y * 11) % 200, (x + y) % 250));
    return image;
}

// A cleared view shows only white.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

// What the user types into a file dialog's name box. (selectFile leaves the box alone while it
// has the focus.)
void TypeFileName(QFileDialog& dialog, const QString& name) {
    // This is the name box of Qt's own, non-native dialog. ASSERT_NE ends the helper when the box
    // is missing, as it would be with a native dialog.
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText(name);
}

class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // Closing message boxes and the editor must not end the event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        SetProgramFont();
        window.OnMainWindowCreated();
        window.show();
        // Waits until layout has given the client area its 450-pixel height.
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.clientHeight() == 450; }));
    }

    // A shot of `width` x `height` in the view, as a capture leaves it.
    void putShot(int width, int height) {
        // Sizes the canvas, gives it the pattern and then updates the scroll maxima, in that
        // order.
        Canvas& canvas = *window.shotCanvas();
        MoveControl(canvas, 0, 0, width, height);
        canvas.setImage(Pattern(width, height));
        window.updateShotScrollMaxima();
    }

    void clickToolbar(int index) {
        window.mainToolbar()->actions().at(index)->trigger();
    }

    void triggerItem(const char* name) {
        // Menu items are found by their object names.
        auto* item = window.findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }

    QString recordingsFolder() const { return folder.file(kRecordingsFolder); }

    ScratchDir folder;
    // Declared after folder, so the scratch folder exists before the window takes its path as the
    // program folder.
    MainWindow window{folder.path()};
};

// ---- Whether the view holds a picture -------------------------------------------------------

struct PresenceCase {
    int width;
    int height;
    bool saved;
    bool cleared;
};

// Saving is refused only when both sides are below 3, as in 2 x 2 and 1 x 1. Clearing needs 3 on
// both sides, so 3 x 2 and 1 x 100 may be saved but not cleared.
const PresenceCase kPresenceCases[] = {
    {2, 2, false, false},  {1, 1, false, false},  {2, 40, true, false},   {40, 2, true, false},
    {3, 3, true, true},    {1, 100, true, false}, {3, 2, true, false},    {640, 480, true, true},
};

TEST(ShotPresence, SaveRefusesOnlyTinyBothWaysWhileClearingNeedsThreeBothWays) {
    for (const PresenceCase& c : kPresenceCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(ShotMayBeSaved(c.width, c.height), c.saved);
        EXPECT_EQ(ShotMayBeCleared(c.width, c.height), c.cleared);
    }
}

// ---- Clearing the shot ----------------------------------------------------------------------

TEST_F(CommandsTest, ClearingAsksOnlyAboutAShotOfThreePixelsBothWaysAndOkEmptiesTheView) {
    for (const PresenceCase& c : kPresenceCases) {
        for (const bool fromMenu : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (fromMenu ? " menu" : " toolbar"));
            putShot(c.width, c.height);
            const QImage before = window.shotCanvas()->image();
            // Answers every message box with Ok and records what each one showed.
            MessageBoxAnswerer answerer(QMessageBox::Ok);
            if (fromMenu) {
                triggerItem("ClearPictureItem");
            } else {
                clickToolbar(kClearShotButton);
            }
            if (!c.cleared) {
                EXPECT_TRUE(answerer.seen.empty());
                // Below the clearing size there is no question and the shot is unchanged.
                EXPECT_EQ(window.shotCanvas()->size(), QSize(c.width, c.height));
                EXPECT_EQ(window.shotCanvas()->image(), before);
                continue;
            }
            ASSERT_EQ(answerer.seen.size(), 1u);
            const MessageBoxAnswerer::Seen& box = answerer.seen.front();
            EXPECT_EQ(box.text, QStringLiteral("确定要清除当前的图片吗？"));
            EXPECT_EQ(box.title, QStringLiteral("询问"));
            EXPECT_EQ(box.icon, QMessageBox::Question);
            EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
            // An emptied view is a 2 x 2 white canvas at the origin.
            EXPECT_EQ(window.shotCanvas()->geometry(), QRect(0, 0, 2, 2));
            EXPECT_TRUE(AllWhite(window.shotCanvas()->image()));
        }
    }
}

TEST_F(CommandsTest, CancellingTheQuestionLeavesTheShot) {
    // Covers the smallest clearable shot and a large one.
    for (const QSize size : {QSize(3, 3), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        putShot(size.width(), size.height());
        const QImage before = window.shotCanvas()->image();
        MessageBoxAnswerer answerer(QMessageBox::Cancel);
        window.ClearShot();
        EXPECT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(window.shotCanvas()->size(), size);
        EXPECT_EQ(window.shotCanvas()->image(), before);
    }
}

TEST_F(CommandsTest, ClearingAScrolledShotKeepsTheBarsAndTheEmptyViewStaysPut) {
    putShot(2000, 1500);
    window.shotHorizontalScrollBar()->setValue(300);
    window.shotVerticalScrollBar()->setValue(200);
    // A scroll value moves the canvas by its negative.
    ASSERT_EQ(window.shotCanvas()->pos(), QPoint(-300, -200));
    const int horizontalMax = window.shotHorizontalScrollBar()->maxPosition();
    const int verticalMax = window.shotVerticalScrollBar()->maxPosition();

    MessageBoxAnswerer answerer(QMessageBox::Ok);
    window.ClearShot();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(window.shotCanvas()->geometry(), QRect(0, 0, 2, 2));
    // Clearing leaves the maxima and the values as they were.
    EXPECT_EQ(window.shotHorizontalScrollBar()->maxPosition(), horizontalMax);
    EXPECT_EQ(window.shotVerticalScrollBar()->maxPosition(), verticalMax);
    EXPECT_EQ(window.shotHorizontalScrollBar()->value(), 300);
    EXPECT_EQ(window.shotVerticalScrollBar()->value(), 200);
    // The bars still move, but a canvas smaller than the frame does not follow them.
    window.shotHorizontalScrollBar()->setValue(100);
    window.shotVerticalScrollBar()->setValue(50);
    EXPECT_EQ(window.shotCanvas()->pos(), QPoint(0, 0));
}

// ---- Choosing and running a recording ------------------------------------------------------

// Stands in for the dialog and the program start: answers with `answer` and notes what it got.
struct PlayProbe {
    // An empty answer stands for a cancelled dialog. The chooser records the folder it was given
    // and whether that folder existed at the time of the call.
    QString answer;
    std::vector<QString> openedIn;
    std::vector<bool> folderExisted;
    std::vector<QString> ran;

    void attach(MainWindow& window) {
        window.setRecordingChooser([this](const QString& initialFolder) {
            openedIn.push_back(initialFolder);
            folderExisted.push_back(QFileInfo(initialFolder).isDir());
            return answer;
        });
        window.setFileRunner([this](const QString& file) { ran.push_back(file); });
    }
};

TEST_F(CommandsTest, PlayFromTheMenuMakesTheMissingFolderBeforeTheDialogAndRunsTheChoice) {
    PlayProbe probe;
    probe.attach(window);
    // The folder is removed so the test can see which path creates it.
    ASSERT_TRUE(QDir(recordingsFolder()).removeRecursively());

    // Cancelled: the folder is back, nothing runs.
    triggerItem("PlayRecordingItem");
    ASSERT_EQ(probe.openedIn.size(), 1u);
    EXPECT_EQ(probe.openedIn[0], recordingsFolder());
    // The menu path creates the folder before the chooser is called.
    EXPECT_TRUE(probe.folderExisted[0]);
    EXPECT_TRUE(probe.ran.empty());

    // A file chosen: exactly that file runs; an existing folder and its contents stay.
    QFile kept(recordingsFolder() + "/kept.exe");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    probe.answer = recordingsFolder() + "/my recording.exe";
    window.PlayRecording();
    ASSERT_EQ(probe.ran.size(), 1u);
    EXPECT_EQ(probe.ran[0], probe.answer);
    // An existing folder is neither recreated nor emptied.
    EXPECT_TRUE(QFile::exists(recordingsFolder() + "/kept.exe"));
}

TEST_F(CommandsTest, PlayFromTheToolbarOpensOnTheMissingFolderWithoutMakingIt) {
    PlayProbe probe;
    probe.attach(window);
    ASSERT_TRUE(QDir(recordingsFolder()).removeRecursively());

    clickToolbar(kPlayRecordingButton);
    ASSERT_EQ(probe.openedIn.size(), 1u);
    EXPECT_EQ(probe.openedIn[0], recordingsFolder());
    // The toolbar path leaves a missing folder missing, both before the chooser and after it.
    EXPECT_FALSE(probe.folderExisted[0]);
    EXPECT_FALSE(QFileInfo::exists(recordingsFolder()));
    EXPECT_TRUE(probe.ran.empty());

    // A file outside the recordings folder runs too.
    probe.answer = folder.file("elsewhere.exe");
    clickToolbar(kPlayRecordingButton);
    EXPECT_FALSE(QFileInfo::exists(recordingsFolder()));
    ASSERT_EQ(probe.ran.size(), 1u);
    EXPECT_EQ(probe.ran[0], probe.answer);
}

// A chosen recording that cannot be started is not passed over in silence: the error names the
// file and the reason.
TEST_F(CommandsTest, PlayingAFileThatCannotStartSaysWhy) {
    // No file runner is set here, so the window's own runner tries to start the file. A newly
    // written file has no execute permission, and the second case names a file that does not
    // exist.
    const QString data = recordingsFolder() + "/no run bit.exe";
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    const struct {
        QString chosen;
        QString reason;
    } cases[] = {{data, QStringLiteral("没有运行权限")}, {recordingsFolder() + "/gone.exe", QStringLiteral("不存在")}};
    for (const auto& c : cases) {
        // The lambda captures c by reference; c outlives the call below.
        window.setRecordingChooser([&](const QString&) { return c.chosen; });
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        window.PlayRecording();
        ASSERT_EQ(answerer.seen.size(), 1u) << c.chosen.toStdString();
        EXPECT_EQ(answerer.seen[0].title, QStringLiteral("错误"));
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(answerer.seen[0].text.contains(c.chosen)) << answerer.seen[0].text.toStdString();
        EXPECT_TRUE(answerer.seen[0].text.contains(c.reason)) << answerer.seen[0].text.toStdString();
    }
}

// A plain file holds the folder's name, so creating the folder fails. The dialog still opens and
// the file is left alone.
TEST_F(CommandsTest, PlayFromTheMenuGoesOnWhenAFileTakesTheFoldersPlace) {
    PlayProbe probe;
    probe.attach(window);
    ASSERT_TRUE(QDir(recordingsFolder()).removeRecursively());
    QFile blocker(recordingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    window.PlayRecording();
    EXPECT_EQ(probe.openedIn.size(), 1u);
    EXPECT_TRUE(QFileInfo(recordingsFolder()).isFile());
}

// The real dialog: what it offers, where it opens, and that the chosen file is what runs.
TEST_F(CommandsTest, RecordingDialogOffersExeFilesInTheRecordingsFolder) {
    // The real dialog runs modal inside PlayRecording, so a 10 ms timer polls for it. The timer
    // records what the dialog shows and then either types the file name and accepts, or rejects.
    std::vector<QString> ran;
    window.setFileRunner([&](const QString& file) { ran.push_back(file); });
    const QString chosen = recordingsFolder() + "/one.exe";
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Shown {
        QString folder;
        QStringList filters;
        QString suffix;
        QString title;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QWidget* parent;
    };
    std::vector<Shown> shown;
    QTimer answer;
    answer.setInterval(10);
    bool accept = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<OpenRecordingDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        shown.push_back({dialog->directory().absolutePath(), dialog->nameFilters(), dialog->defaultSuffix(),
                         dialog->windowTitle(), dialog->acceptMode(), dialog->fileMode(), dialog->parentWidget()});
        if (accept) {
            TypeFileName(*dialog, QFileInfo(chosen).fileName());
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run
        } else {
            dialog->reject();
        }
    });
    answer.start();

    // PlayRecording is cancelled and the toolbar call is accepted, so exactly one run is expected.
    window.PlayRecording();  // cancelled
    accept = true;
    clickToolbar(kPlayRecordingButton);
    answer.stop();

    ASSERT_EQ(shown.size(), 2u);
    // A default non-native open dialog gives the title a dialog has when none is set, for
    // comparison.
    QFileDialog plain;  // a dialog without a title of its own
    plain.setOption(QFileDialog::DontUseNativeDialog);
    plain.setFileMode(QFileDialog::ExistingFile);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.folder, recordingsFolder());
        EXPECT_EQ(s.filters, QStringList{QStringLiteral("录象文件(*.exe) (*.exe)")});
        EXPECT_EQ(s.suffix, "exe");
        EXPECT_EQ(s.title, plain.windowTitle());
        EXPECT_EQ(s.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_EQ(s.fileMode, QFileDialog::ExistingFile);
        EXPECT_EQ(s.parent, &window);
    }
    ASSERT_EQ(ran.size(), 1u);
    // The paths are compared in canonical form, since the dialog may give the same file in another
    // form.
    EXPECT_EQ(QFileInfo(ran[0]).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
}

// ---- The image editor -----------------------------------------------------------------------

struct EditorSeen {
    QWidget* parent = nullptr;
    bool modal = false;
    QSize canvasSize;
    QImage canvasImage;
};

// Runs `open`, which must show the image editor modal; notes what it showed and closes it.
EditorSeen OpenAndCloseEditor(const std::function<void()>& open) {
    // The editor runs modal inside `open`, so a 10 ms timer finds it. The timer records it once,
    // with found guarding later ticks, and closes it, which lets `open` return.
    EditorSeen seen;
    bool found = false;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<ImageEditorWindow*>(QApplication::activeModalWidget());
        if (!editor || !editor->isVisible() || found) return;
        found = true;
        seen = {editor->parentWidget(), editor->isModal(), editor->editorCanvas().size(),
                editor->editorCanvas().image()};
        editor->close();
    });
    probe.start();
    open();
    EXPECT_TRUE(found);
    return seen;
}

TEST_F(CommandsTest, EditorOpensModalOverTheWindowWithTheShotFromToolbarAndMenu) {
    putShot(30, 20);
    const QImage shot = window.shotCanvas()->image();
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "menu" : "toolbar");
        const EditorSeen seen = OpenAndCloseEditor([&] {
            if (fromMenu) {
                triggerItem("ImageEditorItem");
            } else {
                clickToolbar(kImageEditorButton);
            }
        });
        EXPECT_EQ(seen.parent, &window);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.canvasSize, QSize(30, 20));
        // Both pictures are compared in one format, since the editor's canvas may hold the picture
        // in another.
        EXPECT_EQ(seen.canvasImage.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
    }
    // The editor never writes back to the view.
    EXPECT_EQ(window.shotCanvas()->image(), shot);
}

TEST_F(CommandsTest, EditorWithAnEmptyViewStartsEmpty) {
    const EditorSeen seen = OpenAndCloseEditor([&] { window.OpenImageEditor(); });
    // The editor starts with the empty view's 2 x 2 canvas.
    EXPECT_EQ(seen.canvasSize, QSize(2, 2));
}

// "另存为" in the editor goes through the program's one save dialog, opened in the shots folder,
// and writes the editor's picture.
TEST_F(CommandsTest, EditorSavesThroughTheSharedSaveDialog) {
    putShot(24, 16);
    const QImage shot = window.shotCanvas()->image().convertToFormat(QImage::Format_RGB32);
    const QString target = folder.file(kShotsFolder + "/edited.bmp");

    QPointer<ImageEditorWindow> editor;
    QPointer<QFileDialog> saveDialog;
    QString openedIn;
    bool overEditor = false;
    bool saveRequested = false;
    bool saveAnswered = false;
    QTimer driver;
    driver.setInterval(10);
    // One timer drives both modal loops. Once the editor is up it asks for save-as, then answers
    // the save dialog that follows, and closes the editor after that.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* shownEditor = qobject_cast<ImageEditorWindow*>(modal); shownEditor && shownEditor->isVisible()) {
            editor = shownEditor;
            if (!saveRequested) {
                saveRequested = true;
                // From the event loop, so that this timer keeps running while the dialog is up.
                QTimer::singleShot(0, shownEditor, [shownEditor] {
                    shownEditor->toolbar().buttonAction(EditorToolbar::kSaveAsButton)->trigger();
                });
            } else if (saveAnswered) {
                shownEditor->close();
            }
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible() && !saveAnswered) {
            saveDialog = dialog;
            openedIn = dialog->directory().absolutePath();
            // While the editor is in front, the shared dialog must stand over the editor's window.
            overEditor = editor && dialog->windowHandle()->transientParent() == editor->windowHandle();
            saveAnswered = true;
            // A full path in the name box also decides the folder.
            TypeFileName(*dialog, target);
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run
        }
    });
    // Keeps a broken test from hanging in a modal loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (saveDialog) saveDialog->reject();
        if (editor) editor->close();
    });
    driver.start();
    // After ten seconds the guard rejects the dialog and closes the editor.
    guard.start(10000);
    window.OpenImageEditor();
    driver.stop();

    ASSERT_TRUE(saveAnswered);
    // The dialog must be the very object SavePictureDialog::shared gives for this window, not a
    // new dialog.
    EXPECT_EQ(saveDialog.data(), &SavePictureDialog::shared(&window));
    EXPECT_EQ(saveDialog->parentWidget(), &window);
    // It stood over the editor while the editor was in front, and is this window's again.
    EXPECT_TRUE(overEditor);
    EXPECT_EQ(saveDialog->windowHandle()->transientParent(), window.windowHandle());
    // The dialog opens in the shots folder under the program folder.
    EXPECT_EQ(openedIn, folder.file(kShotsFolder));
    const QImage written(target);
    ASSERT_FALSE(written.isNull());
    // The written file holds the editor's picture, which is the shot unchanged.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), shot);
}

}  // namespace
