// Every window of the recorder on a 1920x1080 screen, with the program's font, skin and Qt's
// Chinese texts: no text is cut off by its control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/options_window.h"
#include "app/processing_window.h"
#include "app/program_entry.h"
#include "app/save_options.h"
#include "app/skin_setup.h"
#include "app/sound_options.h"
#include "editor/adjust_dialog.h"
#include "editor/image_editor_window.h"
#include "editor/resize_dialog.h"
#include "platform/canvas.h"
#include "platform/translations.h"
#include "support/cut_texts.h"
#include "support/test_util.h"

namespace {

// Fixture that builds the shared look once for all tests: Qt's Chinese texts, the program font and
// the embedded skin, since all of these change text widths.
class RecorderTextsFit : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Windows here are shown and hidden one after another, and this keeps a window going away
        // from ending the application that later tests still need.
        QApplication::setQuitOnLastWindowClosed(false);
        UseChineseQtTexts();
        SetProgramFont();
        // The skin must be in place before any window is built, because control sizes are measured
        // against it.
        ASSERT_EQ(ApplyEmbeddedSkin(9), 1);
    }

    // Fit is only claimed for a 1920x1080 primary screen, so any other size fails the test before
    // it measures anything.
    void SetUp() override { ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080)); }

    // Shows `window` and expects every text in it whole.
    static void ExpectTextsFit(QWidget& window, const std::string& what) {
        window.show();
        // Waits until the window is really visible, then runs one more round of events so the
        // layout and size changes queued by showing are done before measuring.
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.isVisible(); }));
        QApplication::processEvents();
        const auto cut = CutTexts(window);
        EXPECT_TRUE(cut.empty()) << what << ":\n" << Describe(cut).toStdString();
        // Hiding lets the same window be shown again, for example with another tab page, and
        // measured afresh.
        window.hide();
    }

    // A fresh directory for each test, holding the option files the windows read and write.
    ScratchDir folder;
};

TEST_F(RecorderTextsFit, MainWindow) {
    MainWindow window(folder.path());
    // Called as the program would call it after construction, so the window has its full contents
    // when measured.
    window.OnMainWindowCreated();
    ExpectTextsFit(window, "main window");
}

TEST_F(RecorderTextsFit, EveryPageOfTheOptionsWindowInBothLayouts) {
    QWidget owner;
    for (const bool automatic : {false, true}) {
        // Writing the save method before building the window selects its layout: an empty value
        // gives the manual one and kAutoSaveMethod the automatic one, as the next check confirms.
        SaveOptions(folder.path()).write(kSaveMethodKey, automatic ? kAutoSaveMethod : QString());
        OptionsWindow window(&owner, folder.path());
        // The window is a local object, so it must not delete itself if it is closed.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_EQ(window.autoSaveRadio()->isChecked(), automatic);
        // Only the current tab page's texts are visible, so each page is made current and measured
        // in turn.
        for (int page = 0; page < window.optionsTabs()->count(); ++page) {
            window.optionsTabs()->setCurrentIndex(page);
            ExpectTextsFit(window, (automatic ? "automatic" : "manual") + std::string(" layout, page ") +
                                       std::to_string(page));
        }
    }
}

TEST_F(RecorderTextsFit, SoundSettingsAboutAndProcessingWindows) {
    SoundRecorder recorder;
    SoundSettingsWindow sound(recorder, SoundOptionsPath(folder.path()), nullptr);
    ExpectTextsFit(sound, "sound settings");
    AboutWindow about;
    ExpectTextsFit(about, "about");
    ProcessingWindow processing;
    ExpectTextsFit(processing, "processing");
}

// The image editor opened on a 1920x1080 shot, its adjust dialog on each page (the sliders at both
// ends, for the widest amounts) and its resize dialog.
TEST_F(RecorderTextsFit, ImageEditorAndItsDialogs) {
    Canvas shot;
    shot.resize(1920, 1080);
    EditorState state;
    ImageEditorWindow editor(shot, state);
    ExpectTextsFit(editor, "image editor");
    // Walks the adjust modes as integers from SaturationMode to BlueMode.
    for (int mode = SaturationMode; mode <= BlueMode; ++mode) {
        AdjustDialog adjust(editor.picture(), static_cast<AdjustMode>(mode), &editor);
        for (const bool lowest : {true, false}) {
            // A page with no slider gets a null pointer here, and is then simply measured twice in
            // the same state.
            if (QSlider* slider = adjust.slider(mode)) slider->setValue(lowest ? slider->minimum() : slider->maximum());
            ExpectTextsFit(adjust, "adjust dialog, page " + std::to_string(mode));
        }
    }
    ResizeDialog resize(editor.picture(), &editor);
    ExpectTextsFit(resize, "resize dialog");
}

}  // namespace
