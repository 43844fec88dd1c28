// The options window: its controls, both save layouts from each kind of "config.ini", and what
// "保 存" writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTextDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "app/options_window.h"
#include "app/save_options.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "support/test_util.h"

namespace {

// The program folder is the scratch folder. The default save folder is the shots folder under it,
// with a trailing slash, and the window shows and writes it whenever no usable Path applies.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = dir_.path();
        defaultFolder_ = program_ + QStringLiteral("/截屏文件/");
    }
    QString config() const { return program_ + "/config.ini"; }
    // A null string leaves the key unwritten, while an empty string writes an empty value; the "no
    // file" and "empty section" cases rely on the difference.
    void writeConfig(const QString& method, const QString& path, const QString& mode) {
        if (!method.isNull()) WriteIniValue(config(), "Save", "Method", method);
        if (!path.isNull()) WriteIniValue(config(), "Save", "Path", path);
        if (!mode.isNull()) WriteIniValue(config(), "Save", "Mode", mode);
    }
    // "<missing>" tells an absent key from one written empty.
    QString saved(const char* key) const { return ReadIniValue(config(), "Save", key, "<missing>"); }
    // Gives empty bytes when there is no file. Tests compare snapshots to prove that nothing was
    // written.
    QByteArray configBytes() const {
        QFile f(config());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Layout {
        bool automatic;
        QString folderText;
        bool bmp;
    };
    // Automatic mode enables the folder box, browse button and both format radios and paints the
    // box white; manual mode disables them all and uses the disabled colour. The folder text and
    // the checked format are checked in both modes, because a disabled box keeps its text.
    static void ExpectLayout(const OptionsWindow& w, const Layout& l) {
        EXPECT_EQ(w.manualSaveRadio()->isChecked(), !l.automatic);
        EXPECT_EQ(w.autoSaveRadio()->isChecked(), l.automatic);
        for (QWidget* c : std::initializer_list<QWidget*>{w.saveFolderBox(), w.browseButton(), w.bmpFormatRadio(),
                                                          w.jpegFormatRadio()}) {
            EXPECT_EQ(c->isEnabled(), l.automatic) << c->objectName().toStdString();
        }
        EXPECT_EQ(w.saveFolderBackground(), l.automatic ? kBoxWhite : kBoxDisabledColour);
        if (l.automatic) {
            EXPECT_EQ(w.saveFolderBox()->palette().color(QPalette::Base), QColor(Qt::white));
        }
        EXPECT_EQ(w.saveFolderBox()->text(), l.folderText);
        EXPECT_EQ(w.bmpFormatRadio()->isChecked(), l.bmp);
        EXPECT_EQ(w.jpegFormatRadio()->isChecked(), !l.bmp);
    }

    ScratchDir dir_;
    QString program_;
    QString defaultFolder_;
};

TEST_F(OptionsTest, ControlsAsLaidOut) {
    QWidget owner;
    // Held through QPointer because CloseOptions deletes the window later.
    QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("选项"));
    EXPECT_EQ(kOptionsWindowClass, QStringLiteral("(0^_^0)"));
    EXPECT_EQ(w->size(), QSize(287, 199));
    EXPECT_EQ(w->pos(), QPoint(50, 50));
    EXPECT_EQ(w->optionsTabs()->geometry(), QRect(-1, 0, 285, 184));
    ASSERT_EQ(w->optionsTabs()->count(), 3);
    EXPECT_EQ(w->optionsTabs()->tabText(0), QStringLiteral("保存选项"));
    EXPECT_EQ(w->optionsTabs()->tabText(1), QStringLiteral("热键选项"));
    EXPECT_EQ(w->optionsTabs()->tabText(2), QStringLiteral("高级选项"));
    EXPECT_EQ(w->optionsTabs()->currentIndex(), 0);
    EXPECT_EQ(w->saveButton()->text(), QStringLiteral("保 存"));
    EXPECT_EQ(w->saveButton()->geometry(), QRect(137, 138, 64, 20));
    EXPECT_EQ(w->exitButton()->text(), QStringLiteral("退 出"));
    EXPECT_EQ(w->exitButton()->geometry(), QRect(208, 138, 64, 20));
    EXPECT_EQ(w->manualSaveRadio()->text(), QStringLiteral("手动保存截屏图片"));
    EXPECT_EQ(w->autoSaveRadio()->text(), QStringLiteral("自动保存截屏图片(以截屏时间为文件名)"));
    EXPECT_EQ(w->saveFolderBox()->geometry(), QRect(66, 51, 146, 20));
    EXPECT_EQ(w->browseButton()->text(), QStringLiteral("浏览"));
    EXPECT_EQ(w->bmpFormatRadio()->text(), QStringLiteral("BMP格式"));
    EXPECT_EQ(w->jpegFormatRadio()->text(), QStringLiteral("JPEG格式"));

    // The hotkey page shows its laid-out state.
    const QStringList actions = {"全屏截图", "窗口截图", "选区截图", "终止录象"};
    ASSERT_EQ(w->hotkeyActionCombo()->count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->hotkeyActionCombo()->itemText(i), actions[i]);
    EXPECT_EQ(w->hotkeyActionCombo()->currentIndex(), 0);
    // 26 letters followed by F1 to F12; index 26 is F1 and index 37 is F12.
    ASSERT_EQ(w->hotkeyLetterCombo()->count(), 38);
    EXPECT_EQ(w->hotkeyLetterCombo()->itemText(0), "A");
    EXPECT_EQ(w->hotkeyLetterCombo()->itemText(25), "Z");
    EXPECT_EQ(w->hotkeyLetterCombo()->itemText(26), "F1");
    EXPECT_EQ(w->hotkeyLetterCombo()->itemText(37), "F12");
    EXPECT_EQ(w->hotkeyLetterCombo()->currentText(), "F10");
    EXPECT_TRUE(w->popupAfterHotkeyCheck()->isChecked());
    EXPECT_EQ(w->popupAfterHotkeyCheck()->text(), QStringLiteral("按下热键后立即弹出截图窗口"));
    for (const char* name : {"ShiftCheck", "CtrlCheck", "AltCheck"}) {
        auto* check = w->findChild<QCheckBox*>(name);
        ASSERT_NE(check, nullptr) << name;
        EXPECT_FALSE(check->isChecked());
    }
    auto* note = w->findChild<QLabel*>("AdvancedNote");
    ASSERT_NE(note, nullptr);
    QTextDocument shown;  // the note is set as rich text, for its line height
    shown.setHtml(note->text());
    // Splitting on '\n' keeps the empty lines between paragraphs, giving eight entries.
    EXPECT_EQ(shown.toPlainText().split('\n'),
              (QStringList{"这里面的功能就交给各位了。", "", "因为本人比较懒，所以……，请谅解！", "", "需要完善功能：", "",
                           "1.快捷键 功能；", "2.就是本窗口的高级功能了，我不知道要写什么高级功能。"}));
    w->CloseOptions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Building and closing the window must not create the settings file.
    EXPECT_TRUE(w.isNull());  // unloaded: gone
    EXPECT_FALSE(QFile::exists(config()));
}

// Each row removes the settings file, writes only its non-null keys, opens a window and checks its
// layout, then presses save unchanged. The window must then be deleted, and the row's values
// written. From the rows: Method counts as automatic only for "auto" in any case, and anything
// else is written back empty. Path is used only when automatic and non-empty, and is kept without
// an added slash. Mode "bmp" in any case is written as "bmp", and anything else as "jpg". Every
// manual row shows BMP checked yet writes "jpg".
TEST_F(OptionsTest, LayoutAndSavedValuesFollowConfig) {
    const QString other = QStringLiteral("/data/截图");
    struct Case {
        const char* what;
        QString method, path, mode;  // null: key not written; all null: no file
        Layout layout;
        // What "保 存" writes, unchanged window.
        QString writtenMethod, writtenPath, writtenMode;
    };
    const std::vector<Case> cases = {
        {"no file", {}, {}, {}, {false, defaultFolder_, true}, "", defaultFolder_, "jpg"},
        {"empty section", "", "", "", {false, defaultFolder_, true}, "", defaultFolder_, "jpg"},
        {"auto bmp", "auto", other, "bmp", {true, other, true}, "auto", other, "bmp"},
        {"AUTO BMP", "AUTO", other, "BMP", {true, other, true}, "auto", other, "bmp"},
        {"Auto jpg", "Auto", other, "jpg", {true, other, false}, "auto", other, "jpg"},
        {"auto empty mode", "auto", other, "", {true, other, false}, "auto", other, "jpg"},
        {"auto png", "auto", other, "png", {true, other, false}, "auto", other, "jpg"},
        {"auto no path", "auto", "", "bmp", {true, defaultFolder_, true}, "auto", defaultFolder_, "bmp"},
        {"auto path without /", "auto", "/d/x", "bmp", {true, "/d/x", true}, "auto", "/d/x", "bmp"},
        {"manual with path", "manual", other, "jpg", {false, defaultFolder_, true}, "", defaultFolder_, "jpg"},
        {"other method", "automatic", other, "jpg", {false, defaultFolder_, true}, "", defaultFolder_, "jpg"},
    };
    QWidget owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(config());
        writeConfig(c.method, c.path, c.mode);
        QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
        ExpectLayout(*w, c.layout);
        w->saveButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());  // closed after writing
        EXPECT_EQ(saved("Method"), c.writtenMethod);
        EXPECT_EQ(saved("Path"), c.writtenPath);
        EXPECT_EQ(saved("Mode"), c.writtenMode);
    }
}

TEST_F(OptionsTest, ClicksSwitchLayoutsAndSaveWritesTheChoice) {
    QWidget owner;
    // No file: manual; choosing automatic and saving writes the shown folder and BMP.
    QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
    // With no file, choosing automatic shows the default folder and BMP.
    w->autoSaveRadio()->click();
    ExpectLayout(*w, {true, defaultFolder_, true});
    w->saveButton()->click();
    EXPECT_EQ(saved("Method"), "auto");
    EXPECT_EQ(saved("Path"), defaultFolder_);
    EXPECT_EQ(saved("Mode"), "bmp");
    // Written as GBK, in the order Method, Path, Mode.
    const QByteArray bytes = configBytes();
    // The folder name is looked for in its GBK bytes, so the file is checked as encoded bytes, not
    // as read-back text.
    EXPECT_TRUE(bytes.contains(ToGbk(QStringLiteral("截屏文件"))));
    EXPECT_LT(bytes.indexOf("Method"), bytes.indexOf("Path"));
    EXPECT_LT(bytes.indexOf("Path"), bytes.indexOf("Mode"));

    // Opening again shows the saved choice; JPEG chosen, then back to manual: the box keeps its
    // text, but saving writes the default folder.
    w = new OptionsWindow(&owner, program_);
    ExpectLayout(*w, {true, defaultFolder_, true});
    w->jpegFormatRadio()->click();
    EXPECT_FALSE(w->bmpFormatRadio()->isChecked());
    // The box keeps this text through both switches of mode, yet saving in manual mode writes the
    // default folder, an empty Method and the JPEG choice.
    w->saveFolderBox()->setText("/elsewhere");
    w->manualSaveRadio()->click();
    ExpectLayout(*w, {false, "/elsewhere", false});
    w->autoSaveRadio()->click();
    ExpectLayout(*w, {true, "/elsewhere", false});
    w->manualSaveRadio()->click();
    w->saveButton()->click();
    EXPECT_EQ(saved("Method"), "");
    EXPECT_EQ(saved("Path"), defaultFolder_);
    EXPECT_EQ(saved("Mode"), "jpg");

    // "退 出" and the title bar's close write nothing.
    const QByteArray before = configBytes();
    w = new OptionsWindow(&owner, program_);
    w->autoSaveRadio()->click();
    w->exitButton()->click();
    EXPECT_EQ(configBytes(), before);
    w = new OptionsWindow(&owner, program_);
    w->autoSaveRadio()->click();
    w->show();
    w->close();
    EXPECT_EQ(configBytes(), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OptionsTest, BrowsingPutsTheAnswerInTheBoxEvenWhenCancelled) {
    writeConfig("auto", "/old", "bmp");
    QWidget owner;
    QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
    const QString chosen = dir_.file("picked");
    QDir().mkpath(chosen);
    // The zero-delay timer fires inside the file dialog's modal loop that the browse click starts.
    // An empty folder rejects the dialog and any other folder accepts it. The ASSERT returns only
    // from the lambda.
    auto answerBrowser = [](const QString& folder) {
        QTimer::singleShot(0, [folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存目录"));
            if (folder.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(folder);
            // QFileDialog declares accept protected, so it is called through QDialog; the call
            // still reaches QFileDialog's override.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    answerBrowser(chosen);
    w->browseButton()->click();
    // Compared in canonical form because the dialog may give the folder back in another spelling.
    EXPECT_EQ(QDir(w->saveFolderBox()->text()).canonicalPath(), QDir(chosen).canonicalPath());
    answerBrowser({});
    w->browseButton()->click();
    // A cancelled browse replaces the old text with an empty one.
    EXPECT_EQ(w->saveFolderBox()->text(), "");
    w->saveButton()->click();
    EXPECT_EQ(saved("Method"), "auto");
    EXPECT_EQ(saved("Path"), "");  // nothing is validated
    EXPECT_EQ(saved("Mode"), "bmp");
}

// The box decides where the dialog opens: a trailing slash is dropped, and a path that does not
// exist falls back to its nearest existing ancestor. Each dialog is rejected right after its
// folder is read.
TEST_F(OptionsTest, BrowsingOpensOnTheFolderInTheBox) {
    QWidget owner;
    QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
    w->autoSaveRadio()->click();
    const QString picked = dir_.file("picked");
    QDir().mkpath(picked + "/inner");
    struct Case {
        QString box;
        QString opensIn;
    };
    const Case cases[] = {
        {picked + "/inner", picked + "/inner"},
        {picked + "/inner/", picked + "/inner"},
        {picked + "/gone/deeper", picked},  // the nearest folder that exists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        w->saveFolderBox()->setText(c.box);
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        w->browseButton()->click();
        EXPECT_EQ(QDir(shown).canonicalPath(), QDir(c.opensIn).canonicalPath());
    }
    // This window is never closed, so it is deleted directly.
    delete w;
}

TEST_F(OptionsTest, AFolderTheSettingsCannotHoldIsRefusedWithAMessage) {
    writeConfig("", defaultFolder_, "jpg");
    const QByteArray before = configBytes();
    QWidget owner;
    owner.show();
    QPointer<OptionsWindow> w = new OptionsWindow(&owner, program_);
    w->show();
    w->autoSaveRadio()->click();
    w->bmpFormatRadio()->click();
    // A folder that this test expects the settings file cannot hold.
    w->saveFolderBox()->setText(QStringLiteral("/tmp/x/Fotos_ä"));
    {
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        w->saveButton()->click();
        // Exactly one critical box, naming the folder. The window stays open, and the file stays
        // byte for byte as before.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("/tmp/x/Fotos_ä")));
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    }
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible()) << "the window stays open to choose another folder";
    EXPECT_EQ(configBytes(), before) << "nothing is written in part";
    // Another folder is then saved as usual.
    w->saveFolderBox()->setText(dir_.file("截屏"));
    w->saveButton()->click();
    EXPECT_EQ(saved("Method"), "auto");
    EXPECT_EQ(saved("Path"), dir_.file("截屏"));
    EXPECT_EQ(saved("Mode"), "bmp");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);

    // A settings file that cannot be written at all is said too.
    QPointer<OptionsWindow> unwritable = new OptionsWindow(&owner, "/sys");
    unwritable->show();
    MessageBoxAnswerer boxes(QMessageBox::Ok);
    unwritable->saveButton()->click();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("/sys/config.ini"));
    EXPECT_TRUE(unwritable->isVisible());
    delete unwritable;
}

TEST_F(OptionsTest, OpeningModelessOnAPageAndAgain) {
    QWidget owner;
    owner.show();
    // Arguments are the owner, modal or not, the page and the program folder. Modeless opens on
    // page 1 as the owner's child.
    OpenOptionsWindow(&owner, false, 1, program_);
    auto windows = owner.findChildren<OptionsWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(windows[0]->isModal());
    EXPECT_EQ(windows[0]->optionsTabs()->currentIndex(), 1);
    // A second opening shows the open window on the new page.
    OpenOptionsWindow(&owner, false, 0, program_);
    windows = owner.findChildren<OptionsWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->optionsTabs()->currentIndex(), 0);
    windows[0]->CloseOptions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<OptionsWindow*>().isEmpty());

    // Modal: returns once closed, on page 0.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<OptionsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->optionsTabs()->currentIndex(), 0);
        w->exitButton()->click();
    });
    OpenOptionsWindow(&owner, true, std::nullopt, program_);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<OptionsWindow*>().isEmpty());
}

}  // namespace
