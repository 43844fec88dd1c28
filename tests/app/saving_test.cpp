// Saving pictures by hand and automatically.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

#include "app/picture_saving.h"
#include "app/save_options.h"
#include "platform/canvas.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/picture.h"
#include "support/test_util.h"

namespace {

// Each row pairs a file name with the text PictureExtension must return and the format
// FormatOfExtension must map that text to. The rows show the mapping ignores case. Only the final
// path component counts. A trailing dot or no dot gives an empty extension and no format.
TEST(PictureExtension, IsTheTextAfterTheLastDotOfTheFileName) {
    struct Case {
        const char* name;
        const char* extension;
        PictureFormat format;
    };
    // "pcis" appears in the filter's description text, while "pics" is its pattern, so only "pics"
    // maps to a format.
    const Case cases[] = {
        {"/s/shot.bmp", "bmp", PictureFormat::Bmp},
        {"/s/shot.BMP", "BMP", PictureFormat::Bmp},  // any case
        {"/s/UPPER.JpEg", "JpEg", PictureFormat::Jpeg},
        {"/s/a.b.jpg", "jpg", PictureFormat::Jpeg},
        {"/s/x.y/shot", "", PictureFormat::None},  // the only dot is in a folder name
        {"/s/pic.pics", "pics", PictureFormat::Pics},
        {"/s/pic.pcis", "pcis", PictureFormat::None},  // as the filter describes it, not its pattern
        {"/s/name.", "", PictureFormat::None},
        {"noextension", "", PictureFormat::None},
        {"/s/a.tiff", "tiff", PictureFormat::Tiff},
        {"/s/a.tif", "tif", PictureFormat::Tiff},
        {"/s/a.TIF", "TIF", PictureFormat::Tiff},
        {"/s/a.jpeg", "jpeg", PictureFormat::Jpeg},
        {"/s/a.png", "png", PictureFormat::Png},
        {"/s/a.ppm", "ppm", PictureFormat::Ppm},
        {"/s/a.pgm", "pgm", PictureFormat::Pgm},
        {"/s/a.pbm", "pbm", PictureFormat::Pbm},
        {"/s/a.pcx", "pcx", PictureFormat::Pcx},
        {"/s/a.sgi", "sgi", PictureFormat::Sgi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PictureExtension keeps the case it was given, as the "JpEg" and "TIF" rows show, so case
        // folding happens in FormatOfExtension.
        EXPECT_EQ(PictureExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension));
        EXPECT_EQ(FormatOfExtension(PictureExtension(QString::fromUtf8(c.name))), c.format);
    }
}

// The rows show how AutoSaveFileName picks the folder and the suffix. A non-empty path is used as
// given, relative or with a trailing slash, and gets exactly one separator before the time text. A
// mode of "bmp" in any case gives ".bmp", and every other mode gives ".jpg". An empty path
// switches to the shots folder and forces ".jpg" whatever the mode.
TEST(AutoSaveFileName, FollowsPathAndMode) {
    const QString shots = "/p/截屏文件/";
    const QString t = "2026-12-14 18-42-37.123";
    struct Case {
        const char* path;
        const char* mode;
        const char* file;
        bool bmp;
    };
    // Worked row: path "/d/shots/" with mode "png" gives "/d/shots/" + t + ".jpg" and bmp false,
    // because png is not one of the modes that keeps BMP.
    const Case cases[] = {
        {"/d/shots", "bmp", "/d/shots/2026-12-14 18-42-37.123.bmp", true},
        {"/d/shots/", "bmp", "/d/shots/2026-12-14 18-42-37.123.bmp", true},
        {"/d/shots", "BMP", "/d/shots/2026-12-14 18-42-37.123.bmp", true},
        {"/d/shots", "jpg", "/d/shots/2026-12-14 18-42-37.123.jpg", false},
        {"/d/shots/", "png", "/d/shots/2026-12-14 18-42-37.123.jpg", false},
        {"/d/shots", "", "/d/shots/2026-12-14 18-42-37.123.jpg", false},
        {"", "bmp", "/p/截屏文件/2026-12-14 18-42-37.123.jpg", false},  // no path: always JPEG
        {"", "", "/p/截屏文件/2026-12-14 18-42-37.123.jpg", false},
        {"relative", "bmp", "relative/2026-12-14 18-42-37.123.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " | " + c.mode);
        const AutoSaveTarget target = AutoSaveFileName(QString::fromUtf8(c.path), QString::fromUtf8(c.mode), shots, t);
        EXPECT_EQ(target.file, QString::fromUtf8(c.file));
        EXPECT_EQ(target.bmp, c.bmp);
    }
}

TEST(SavePictureExtensions, AreThePatternsOfTheFilterInItsOrder) {
    // The list must follow the order of the filter's patterns, with "pics" from the pattern and
    // not "pcis" from the description. The loop then checks that every listed extension names a
    // real format.
    EXPECT_EQ(SavePictureExtensions(), (QStringList{"bmp", "jpg", "tiff", "png", "ppm", "pgm", "pbm", "pcx", "pics", "sgi"}));
    for (const QString& extension : SavePictureExtensions()) EXPECT_NE(FormatOfExtension(extension), PictureFormat::None);
}

// DialogNameFilters turns each "description|pattern" pair of the filter string into the
// "description (patterns)" form a file dialog takes. The description is kept word for word, even
// where it names a different pattern.
TEST(DialogNameFilters, KeepDescriptionsAndPatterns) {
    const QStringList filters = DialogNameFilters(kSavePictureFilter);
    ASSERT_EQ(filters.size(), 10);
    EXPECT_EQ(filters[0], QStringLiteral("BMP文件(*.bmp) (*.bmp)"));
    EXPECT_EQ(filters[1], QStringLiteral("JPEG文件(*.jpg) (*.jpg)"));
    EXPECT_EQ(filters[8], QStringLiteral("PICS文件(*.pcis) (*.pics)"));
    EXPECT_EQ(filters[9], QStringLiteral("SGI文件(*.sgi) (*.sgi)"));
    // Patterns joined by ';' in one pair become one space-separated list in a single filter entry.
    EXPECT_EQ(DialogNameFilters(QStringLiteral("图象(*.bmp,*.jpg)|*.bmp;*.jpg")),
              QStringList{QStringLiteral("图象(*.bmp,*.jpg) (*.bmp *.jpg)")});
}

// A program folder, a private temp folder and a 5 x 3 canvas with known pixels.
class SavingTest : public ::testing::Test {
protected:
    // Points XDG_RUNTIME_DIR at a private folder so temp files land inside the scratch directory.
    // The folder is owner-only because Qt expects the runtime folder to be readable, writable and
    // searchable by its owner alone. The original value is put back in TearDown.
    void SetUp() override {
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.file("run").toUtf8());
        QDir().mkpath(dir_.file("run"));
        QFile::setPermissions(dir_.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program_ = dir_.file("prog");
        // The shots folder must exist, because the dialog opens in it and auto-save falls back to
        // it when no path is configured.
        QDir().mkpath(program_ + "/截屏文件");
        canvas_.resize(5, 3);
        QImage image(5, 3, QImage::Format_BGR888);
        // Pixel (x, y) gets red 40x, green 80y and blue 200 - 30x. For example, (4, 2) is (160,
        // 160, 80), so every pixel differs and a wrong row or column order would change the bytes.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) image.setPixelColor(x, y, QColor(40 * x, 80 * y, 200 - 30 * x));
        canvas_.setBackgroundImage(image);
        // picture_ is the reference BMP bytes. Any file written as BMP must equal it exactly.
        picture_ = CanvasPictureBytes(canvas_);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime_); }

    // The temp file that converted formats pass through. It sits under TempFolder(), which the
    // tests compare with and delete.
    QString tempBmp() const { return TempFolder() + "temp.bmp"; }
    // Writes the three keys of the "Save" section of the options file that SaveOptions names for
    // the program folder. The auto-save tests vary exactly these keys.
    void writeConfig(const QString& method, const QString& path, const QString& mode) {
        const QString file = SaveOptions(program_).file();
        WriteIniValue(file, "Save", "Method", method);
        WriteIniValue(file, "Save", "Path", path);
        WriteIniValue(file, "Save", "Mode", mode);
    }
    // Returns at most n leading bytes, or an empty array when the file cannot be opened. A missing
    // file then fails the startsWith checks instead of aborting the test.
    static QByteArray Head(const QString& file, int n) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
    }

    ScratchDir dir_;
    QByteArray savedRuntime_;
    QString program_;
    Canvas canvas_;
    PictureBytes picture_;
};

TEST_F(SavingTest, EachExtensionWritesItsFormat) {
    struct Case {
        const char* name;
        QByteArray magic;
    };
    const Case cases[] = {
        {"s.bmp", "BM"},          {"s.jpg", "\xFF\xD8\xFF"}, {"s.tiff", "II*"},
        {"s.png", "\x89PNG"},     {"s.ppm", "P6"},            {"s.pgm", "P5"},
        {"s.pbm", "P4"},          {"s.pcx", "\x0A"},          {"s.sgi", QByteArray("\x01\xDA", 2)},
    };
    // Each extension must produce its format's signature at the very start of the file, read
    // through Head.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir_.file(c.name);
        SavePictureBytes(picture_, name);
        EXPECT_TRUE(Head(name, 16).startsWith(c.magic));
    }
    // A PICT file: the 512-byte header, then the version 2 opcodes after size and frame.
    SavePictureBytes(picture_, dir_.file("s.pics"));
    // 522 skips the 512-byte header plus 10 bytes of size and frame. Head reads 526 bytes so
    // exactly these four bytes are present to compare.
    EXPECT_EQ(Head(dir_.file("s.pics"), 526).mid(512 + 10, 4), QByteArray("\x00\x11\x02\xFF", 4));
    // BMP is the canvas's picture itself.
    const ByteBlock bmp = ReadWholeFile(dir_.file("s.bmp"));
    // The BMP case writes the canvas bytes unchanged, with no conversion step.
    EXPECT_EQ(bmp, picture_);
}

// Converted formats go through temp.bmp, which must then hold exactly the canvas bytes. A BMP
// target is written directly without touching the temp file.
TEST_F(SavingTest, TempBmpIsWrittenForEveryFormatButBmp) {
    struct Case {
        const char* name;
        bool tempWritten;
        bool targetWritten;
    };
    // A name of no format writes nothing at all.
    const Case cases[] = {
        {"shot.bmp", false, true},  {"shot.BMP", false, true}, {"a.b.jpg", true, true},
        {"x.y/shot", false, false}, {"pic.pcis", false, false}, {"name.", false, false},
    };
    // Creating "x.y" makes sure that "x.y/shot" fails only for lacking an extension, not because
    // its folder is missing.
    QDir().mkpath(dir_.file("x.y"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the temp file before each row means its presence afterwards can only come from
        // that row's save.
        QFile::remove(tempBmp());
        const QString name = dir_.file(c.name);
        SavePictureBytes(picture_, name);
        EXPECT_EQ(QFile::exists(tempBmp()), c.tempWritten);
        EXPECT_EQ(QFile::exists(name), c.targetWritten);
        if (c.tempWritten) {
            EXPECT_EQ(ReadWholeFile(tempBmp()), picture_);
        }
    }
}

// Links to /dev/full make every write fail for lack of space, which must come back as NoSpace. A
// name under /sys must come back as NoPermission.
TEST_F(SavingTest, OutcomeSaysWhatWasWrittenAndWhyNot) {
    ASSERT_TRUE(QFile::link("/dev/full", dir_.file("full.bmp")));
    ASSERT_TRUE(QFile::link("/dev/full", dir_.file("full.jpg")));
    const PictureBytes empty = MakePictureBytes(0, 0);
    const PictureBytes noRows = MakePictureBytes(7, 0);
    using Kind = SaveOutcome::Kind;
    struct Case {
        const char* what;
        ByteView picture;
        QString name;
        QString tempFolder;
        Kind kind;
        FileFault error;
        QString file;  // the file the outcome names
    };
    const QString missing = dir_.file("missing/shot.bmp");
    const ConversionLimits limits = ConverterLimits();
    const PictureBytes wide = MakePictureBytes(int(limits.width) + 1, 1);
    const PictureBytes widePict = MakePictureBytes(int(kPicsWidthLimit) + 1, 1);
    // The "temp folder gone" row shows that a converted save writes the temp BMP first, so its
    // failure names gone/temp.bmp and not the target. The "wider than the converter takes" row
    // keeps the gone temp folder and still gets TooLarge, so the size check comes before any file
    // is written. Widths one past a limit fail only for formats that have that limit: BMP and PNG
    // still save.
    const std::vector<Case> cases = {
        {"BMP", picture_, dir_.file("ok.bmp"), TempFolder(), Kind::Saved, FileFault::None, dir_.file("ok.bmp")},
        {"JPEG", picture_, dir_.file("ok.JPEG"), TempFolder(), Kind::Saved, FileFault::None, dir_.file("ok.JPEG")},
        {"no pixels", empty, dir_.file("empty.bmp"), TempFolder(), Kind::NoPicture, FileFault::None, dir_.file("empty.bmp")},
        {"no rows", noRows, dir_.file("rows.png"), TempFolder(), Kind::NoPicture, FileFault::None, dir_.file("rows.png")},
        {"unknown", picture_, dir_.file("x.gif"), TempFolder(), Kind::UnknownFormat, FileFault::None, dir_.file("x.gif")},
        {"missing folder", picture_, missing, TempFolder(), Kind::NotWritten, FileFault::FolderGone, missing},
        {"missing folder, converted", picture_, dir_.file("missing/shot.png"), TempFolder(), Kind::NotWritten,
         FileFault::FolderGone, dir_.file("missing/shot.png")},
        {"not allowed", picture_, "/sys/shot.tiff", TempFolder(), Kind::NotWritten, FileFault::NoPermission, "/sys/shot.tiff"},
        {"disk full", picture_, dir_.file("full.bmp"), TempFolder(), Kind::NotWritten, FileFault::NoSpace, dir_.file("full.bmp")},
        {"disk full, converted", picture_, dir_.file("full.jpg"), TempFolder(), Kind::NotWritten, FileFault::NoSpace,
         dir_.file("full.jpg")},
        {"temp folder gone", picture_, dir_.file("t.png"), dir_.file("gone/"), Kind::NotWritten, FileFault::FolderGone,
         dir_.file("gone/temp.bmp")},
        {"wider than the converter takes", wide, dir_.file("wide.jpg"), dir_.file("gone/"), Kind::TooLarge,
         FileFault::None, dir_.file("wide.jpg")},
        {"as wide, BMP", wide, dir_.file("wide.bmp"), TempFolder(), Kind::Saved, FileFault::None, dir_.file("wide.bmp")},
        {"wider than a PICT row", widePict, dir_.file("wide.pics"), TempFolder(), Kind::TooLarge, FileFault::None,
         dir_.file("wide.pics")},
        {"as wide, PNG", widePict, dir_.file("wide.png"), TempFolder(), Kind::Saved, FileFault::None, dir_.file("wide.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument overrides the temp folder. The earlier SavePictureBytes calls with
        // two arguments use the default one.
        const SaveOutcome outcome = SavePictureBytes(c.picture, c.name, c.tempFolder);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.file, c.file);
        EXPECT_EQ(outcome.failed(), c.kind != Kind::Saved);
        // The outcomes that refuse the picture before writing must leave the target absent.
        if (c.kind == Kind::NoPicture || c.kind == Kind::UnknownFormat || c.kind == Kind::TooLarge) {
            EXPECT_FALSE(QFile::exists(c.name));
        }
        // A TooLarge outcome carries the size it refused and the limits it checked against. Those
        // limits must reject that exact width and accept one pixel less, so the size sits just
        // past the boundary.
        if (c.kind == Kind::TooLarge) {
            EXPECT_EQ(outcome.width, PictureBytesWidth(c.picture));
            EXPECT_EQ(outcome.height, 1);
            EXPECT_FALSE(outcome.limits.take(outcome.width, outcome.height));
            EXPECT_TRUE(outcome.limits.take(outcome.width - 1, outcome.height));
        }
    }
    EXPECT_EQ(ReadWholeFile(dir_.file("ok.bmp")), picture_);
    EXPECT_TRUE(Head(dir_.file("ok.JPEG"), 3).startsWith("\xFF\xD8\xFF"));
}

// Each row lists pieces the message must contain. Text outside these pieces is free to change.
// Large limits are written in Chinese units: 128000000 is 1.28 亿 (1 亿 = 10^8) and 35000 is 3.5 万
// (1 万 = 10^4). Equal width and height limits are phrased together, and unequal ones are phrased
// separately. The unknown-format text lists every savable extension, and an empty extension is
// phrased as having none.
TEST(SaveFailureText, SaysWhyInWordsAUserCanActOn) {
    using Kind = SaveOutcome::Kind;
    struct Case {
        SaveOutcome outcome;
        QStringList says;
    };
    const Case cases[] = {
        {{Kind::NotWritten, FileFault::FolderGone, "/d/x.bmp"}, {"没有保存", "文件夹不存在", "/d/x.bmp"}},
        {{Kind::NotWritten, FileFault::NoPermission, "/d/x.bmp"}, {"没有保存", "权限", "/d/x.bmp"}},
        {{Kind::NotWritten, FileFault::NoSpace, "/d/x.jpg"}, {"没有保存", "磁盘空间不足", "/d/x.jpg"}},
        {{Kind::NotWritten, FileFault::Other, "/d/x.jpg"}, {"没有保存", "无法写入", "/d/x.jpg"}},
        {{Kind::NotConverted, FileFault::None, "/d/x.sgi"}, {"没有保存", "sgi"}},
        {{Kind::UnknownFormat, FileFault::None, "/d/x.gif"},
         {"没有保存", ".gif", "bmp", "jpg", "tiff", "png", "ppm", "pgm", "pbm", "pcx", "pics", "sgi"}},
        {{Kind::UnknownFormat, FileFault::None, "/d/x."}, {"没有扩展名", "bmp", "sgi"}},
        {{Kind::NoPicture, FileFault::None, "/d/x.bmp"}, {"没找到需要保存的图片！"}},
        {{Kind::TooLarge, FileFault::None, "/d/x.jpg", 16001, 1, {16000, 16000, 128000000}},
         {"没有保存", "太大", "16001 x 1", "“.jpg”", "宽和高都不能超过 16000 像素", "1.28 亿", "BMP", "/d/x.jpg"}},
        {{Kind::TooLarge, FileFault::None, "/d/x.pics", 8128, 2, {8127, 16000, 35000}},
         {"8128 x 2", "“.pics”", "宽不能超过 8127 像素，高不能超过 16000 像素", "3.5 万"}},
    };
    for (const Case& c : cases) {
        const QString text = SaveFailureText(c.outcome);
        for (const QString& part : c.says) EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
    }
}

// Runs `answer` on the save dialog once it is shown modal.
void WhenDialogShows(const std::function<void(SavePictureDialog&)>& answer) {
    // A zero-delay single shot runs once the event loop turns, which here is inside the modal loop
    // of the dialog SavePictureAs opens.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<SavePictureDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no save dialog shown";
            // Closing whatever modal widget is up lets the call under test return instead of
            // hanging the test.
            if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
            return;
        }
        answer(*dialog);
    });
}

// Finds the dialog's name field by object name. EXPECT_NE records a failure without stopping, so
// callers must still check for null.
QLineEdit* NameEdit(SavePictureDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    EXPECT_NE(edit, nullptr);
    return edit;
}

QString TypedName(SavePictureDialog& dialog) {
    QLineEdit* edit = NameEdit(dialog);
    return edit ? edit->text() : QString();
}

// What the user does: types a name and presses Save (or Cancel).
void Answer(SavePictureDialog& dialog, const QString& name, bool save = true) {
    // The name goes into the field before accepting, so the dialog takes it as the user's typed
    // name.
    if (QLineEdit* edit = NameEdit(dialog)) edit->setText(name);
    if (save) {
        static_cast<QDialog&>(dialog).accept();
    } else {
        dialog.reject();
    }
}

// The save dialog is shared, and each opening returns to the shots folder even after the user
// browsed elsewhere. The last typed name is kept, and a window owned by the main window gets the
// same dialog.
TEST_F(SavingTest, SaveDialogOpensInTheShotsFolderAndKeepsTheLastName) {
    QWidget mainWindow;
    // First use: the form's settings.
    WhenDialogShows([&](SavePictureDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("保存抓屏图片"));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters(), DialogNameFilters(kSavePictureFilter));
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(program_ + "/截屏文件").canonicalPath());
        EXPECT_EQ(TypedName(d), QStringLiteral("未命名"));
        // Moving to another folder here checks that the next opening does not stay where the user
        // left it.
        d.setDirectory(dir_.path());  // the user goes elsewhere
        Answer(d, "a.b.jpg");
    });
    SavePictureAs(canvas_, &mainWindow, program_);
    EXPECT_TRUE(Head(dir_.file("a.b.jpg"), 3).startsWith("\xFF\xD8\xFF"));

    // Second use, from another window (the editor): the same dialog, back in the shots folder,
    // with the name chosen last.
    QWidget editor(&mainWindow, Qt::Window);
    // shared() hands back the dialog tied to mainWindow. The next opening from the editor, a child
    // of mainWindow, must return this same object.
    SavePictureDialog* first = &SavePictureDialog::shared(&mainWindow);
    WhenDialogShows([&](SavePictureDialog& d) {
        EXPECT_EQ(&d, first);
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(program_ + "/截屏文件").canonicalPath());
        EXPECT_EQ(TypedName(d), QStringLiteral("a.b.jpg"));
        Answer(d, "second.png");
    });
    SavePictureAs(canvas_, &editor, program_);
    EXPECT_TRUE(Head(program_ + "/截屏文件/second.png", 4).startsWith("\x89PNG"));

    // A name typed without an extension gets the dialog's default one.
    WhenDialogShows([&](SavePictureDialog& d) {
        Answer(d, "plain");
    });
    SavePictureAs(canvas_, &mainWindow, program_);
    // With no extension typed and the first filter selected, ".bmp" is appended and the file
    // equals the canvas bytes.
    EXPECT_EQ(ReadWholeFile(program_ + "/截屏文件/plain.bmp"), picture_);
}

// Answers each showing of the save dialog with the next step, and counts the showings.
class DialogScript {
public:
    // Polls every 10 ms instead of firing once, because a failed save can show the dialog again
    // and each showing needs its own step.
    explicit DialogScript(std::vector<std::function<void(SavePictureDialog&)>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<SavePictureDialog*>(QApplication::activeModalWidget());
            // The active modal widget can be a message box or a dialog that is closing, so only a
            // visible save dialog is answered.
            if (!dialog || !dialog->isVisible()) return;
            // An extra showing is rejected after recording the failure, so SavePictureAs returns
            // rather than waiting forever.
            if (shown >= steps_.size()) {
                ADD_FAILURE() << "the save dialog was shown once more than expected";
                dialog->reject();
                return;
            }
            steps_[shown++](*dialog);
        });
        timer_.start();
    }
    std::size_t shown = 0;

private:
    std::vector<std::function<void(SavePictureDialog&)>> steps_;
    QTimer timer_;
};

// A typed extension decides the format whatever filter is selected, in any case. Only a name with
// no extension takes the chosen filter's.
TEST_F(SavingTest, TypedNamesAreSavedInTheFormatTheyName) {
    QWidget mainWindow;
    const QString shots = program_ + "/截屏文件/";
    const QStringList filters = DialogNameFilters(kSavePictureFilter);
    struct Case {
        const char* typed;
        int filter;  // the file type chosen in the dialog
        const char* written;
        QByteArray magic;
    };
    const Case cases[] = {
        {"upper.BMP", 0, "upper.BMP", "BM"},
        {"name.jpeg", 0, "name.jpeg", "\xFF\xD8\xFF"},
        {"x.tif", 0, "x.tif", "II*"},
        {"Mixed.Png", 3, "Mixed.Png", "\x89PNG"},
        // Without an extension: the chosen type's.
        {"filtertest", 1, "filtertest.jpg", "\xFF\xD8\xFF"},
        {"plain", 8, "plain.pics", QByteArray(512, '\0')},
        {"default", 0, "default.bmp", "BM"},
        // Quotes are part of the one name typed.
        {"a \"dq\" b.png", 1, "a \"dq\" b.png", "\x89PNG"},
        {"\"q\"", 9, "\"q\".sgi", QByteArray("\x01\xDA", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh script per row, so shown counts the showings of this row's save only.
        DialogScript script({[&](SavePictureDialog& d) {
            d.selectNameFilter(filters[c.filter]);
            Answer(d, QString::fromUtf8(c.typed));
        }});
        SavePictureAs(canvas_, &mainWindow, program_);
        EXPECT_EQ(script.shown, 1u);
        EXPECT_TRUE(Head(shots + QString::fromUtf8(c.written), c.magic.size()).startsWith(c.magic))
            << QDir(shots).entryList(QDir::Files).join(", ").toStdString();
    }
    EXPECT_EQ(ReadWholeFile(shots + "upper.BMP"), picture_);
    // Nothing went under a name Qt would have made of the quoted ones.
    const QStringList written = QDir(shots).entryList(QDir::Files);
    // Each row writes exactly one distinct file into a folder that starts empty. Any extra or
    // split name made from the quoted input would raise the count above the number of rows.
    EXPECT_EQ(written.size(), int(std::size(cases))) << written.join(", ").toStdString();
}

// Three failures, three kinds of follow-up. An unknown format is explained and the dialog reopens
// where the user was. A missing folder or an oversized picture is explained once, and the dialog
// is not shown again.
TEST_F(SavingTest, FailedSavesAreReported) {
    QWidget mainWindow;
    const QString shots = program_ + "/截屏文件/";
    {
        // A name of no known format: told which formats there are, and asked again where the
        // user was.
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        QString reopenedIn;
        DialogScript script({[&](SavePictureDialog& d) {
                                 d.setDirectory(dir_.path());
                                 Answer(d, "picture.gif");
                             },
                             [&](SavePictureDialog& d) {
                                 reopenedIn = d.directory().absolutePath();
                                 Answer(d, "picture.png");
                             }});
        SavePictureAs(canvas_, &mainWindow, program_);
        EXPECT_EQ(script.shown, 2u);
        // The reopened dialog stays in the folder the user had moved to, unlike a fresh opening,
        // which returns to the shots folder.
        EXPECT_EQ(QDir(reopenedIn).canonicalPath(), QDir(dir_.path()).canonicalPath());
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(boxes.seen[0].text.contains(".gif"));
        EXPECT_TRUE(boxes.seen[0].text.contains("pics"));
        EXPECT_EQ(boxes.seen[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
        EXPECT_FALSE(QFile::exists(dir_.file("picture.gif")));
        EXPECT_TRUE(Head(dir_.file("picture.png"), 4).startsWith("\x89PNG"));
    }
    {
        // A folder that does not exist (any more): said at once, not asked again.
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        DialogScript script({[&](SavePictureDialog& d) { Answer(d, dir_.file("gone/x.jpg")); }});
        SavePictureAs(canvas_, &mainWindow, program_);
        EXPECT_EQ(script.shown, 1u);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("文件夹不存在"))) << boxes.seen[0].text.toStdString();
        // The save does not create the missing folder.
        EXPECT_FALSE(QDir(dir_.file("gone")).exists());
    }
    {
        // Wider than the converter takes: said why, with the limit, not asked again.
        Canvas wide;
        // One pixel past the converter's width limit, so JPEG must refuse it. The message must
        // state that limit as a number.
        wide.resize(int(ConverterLimits().width) + 1, 1);
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        DialogScript script({[&](SavePictureDialog& d) { Answer(d, dir_.file("wide.jpg")); }});
        SavePictureAs(wide, &mainWindow, program_);
        EXPECT_EQ(script.shown, 1u);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("太大"))) << boxes.seen[0].text.toStdString();
        EXPECT_TRUE(boxes.seen[0].text.contains(QString::number(ConverterLimits().width)));
        EXPECT_FALSE(QFile::exists(dir_.file("wide.jpg")));
    }
}

// A canvas with zero width, zero height or both gets the no-picture box and never shows the
// dialog. The trace value is width*1000 + height, so for example 40 x 0 shows as 40000.
TEST_F(SavingTest, APictureWithoutPixelsIsNotOffered) {
    QWidget mainWindow;
    for (const QSize size : {QSize(0, 0), QSize(0, 96), QSize(40, 0)}) {
        SCOPED_TRACE(size.width() * 1000 + size.height());
        Canvas empty;
        MoveControl(empty, 0, 0, size.width(), size.height());
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        DialogScript script({});
        SavePictureAs(empty, &mainWindow, program_);
        EXPECT_EQ(script.shown, 0u);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, QStringLiteral("没找到需要保存的图片！"));
    }
    EXPECT_TRUE(QDir(program_ + "/截屏文件").entryList(QDir::Files).isEmpty());
}

// Cancelling stops before any writing, so neither the temp BMP nor a target file appears.
TEST_F(SavingTest, CancelWritesNothing) {
    QWidget mainWindow;
    QFile::remove(tempBmp());
    WhenDialogShows([](SavePictureDialog& d) {
        Answer(d, "cancelled.jpg", false);
    });
    SavePictureAs(canvas_, &mainWindow, program_);
    EXPECT_FALSE(QFile::exists(tempBmp()));
    EXPECT_TRUE(QDir(program_ + "/截屏文件").entryList(QDir::Files).isEmpty());
}

// Only a Method equal to "auto" in any case saves, so "automatic" and an empty method do nothing.
// The Path and Mode rules match those of AutoSaveFileName. A configured folder that does not exist
// gets no file and is not created.
TEST_F(SavingTest, AutoSaveFollowsConfig) {
    const QString elsewhere = dir_.file("elsewhere");
    QDir().mkpath(elsewhere);
    struct Case {
        const char* what;
        QString method, path, mode;
        QString folder;  // where a file must appear; empty: nowhere
        const char* suffix;
    };
    const std::vector<Case> cases = {
        {"auto, bmp", "auto", elsewhere, "bmp", elsewhere, ".bmp"},
        {"AUTO, BMP, trailing /", "AUTO", elsewhere + "/", "BMP", elsewhere, ".bmp"},
        {"auto, png is JPEG", "Auto", elsewhere, "png", elsewhere, ".jpg"},
        {"auto, empty mode", "auto", elsewhere, "", elsewhere, ".jpg"},
        {"auto, no path", "auto", "", "bmp", program_ + "/截屏文件", ".jpg"},
        {"manual", "", elsewhere, "bmp", "", ""},
        {"other method", "automatic", elsewhere, "bmp", "", ""},
        {"missing folder", "auto", dir_.file("missing"), "bmp", "", ""},
    };
    // Matches the time-stamped names auto-save gives, for example "2026-12-14 18-42-37.123.bmp",
    // with millisecond precision and either suffix.
    const QRegularExpression timeName(R"(^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.\d{3}\.(bmp|jpg)$)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are emptied before each row, so the single file found afterwards belongs to
        // this row.
        for (const QString& folder : {elsewhere, program_ + "/截屏文件"})
            for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + f);
        writeConfig(c.method, c.path, c.mode);
        AutoSaveShot(canvas_, nullptr, program_);
        const QStringList inElsewhere = QDir(elsewhere).entryList(QDir::Files);
        const QStringList inShots = QDir(program_ + "/截屏文件").entryList(QDir::Files);
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(inElsewhere.isEmpty() && inShots.isEmpty());
            EXPECT_FALSE(QDir(dir_.file("missing")).exists());  // no folder is created
            continue;
        }
        const QStringList files = QDir(c.folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // Exactly one file across both folders, so a save never goes to both.
        EXPECT_EQ(inElsewhere.size() + inShots.size(), 1);
        EXPECT_TRUE(timeName.match(files[0]).hasMatch()) << files[0].toStdString();
        EXPECT_TRUE(files[0].endsWith(c.suffix));
        const QString file = c.folder + "/" + files[0];
        if (QString(c.suffix) == ".bmp") {
            EXPECT_EQ(ReadWholeFile(file), picture_);
        } else {
            EXPECT_TRUE(Head(file, 3).startsWith("\xFF\xD8\xFF"));
        }
    }
}

// A missing folder is returned as NotWritten with FolderGone, and the file it names sits in that
// folder. An empty canvas is Skipped for every mode and path. The folder is created first, so the
// skip cannot come from the missing folder.
TEST_F(SavingTest, AutoSaveSkipsEmptyShotsAndReturnsFailures) {
    const QString missing = dir_.file("missing");
    writeConfig("auto", missing, "bmp");
    const SaveOutcome failed = AutoSaveShot(canvas_, nullptr, program_);
    EXPECT_EQ(failed.kind, SaveOutcome::Kind::NotWritten);
    EXPECT_EQ(failed.error, FileFault::FolderGone);
    EXPECT_EQ(QFileInfo(failed.file).absolutePath(), missing);

    // A plain click on the overlay, or no window in front: nothing to write.
    QDir().mkpath(missing);
    Canvas empty;
    MoveControl(empty, 0, 0, 0, 0);
    for (const char* mode : {"bmp", "jpg"}) {
        writeConfig("auto", missing, mode);
        EXPECT_EQ(AutoSaveShot(empty, nullptr, program_).kind, SaveOutcome::Kind::Skipped);
    }
    writeConfig("auto", "", "bmp");
    EXPECT_EQ(AutoSaveShot(empty, nullptr, program_).kind, SaveOutcome::Kind::Skipped);
    EXPECT_TRUE(QDir(missing).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(program_ + "/截屏文件").entryList(QDir::Files).isEmpty());

    // A shot wider than the converter takes: a JPEG is refused as too large, a BMP is written.
    Canvas wide;
    wide.resize(int(ConverterLimits().width) + 1, 1);
    writeConfig("auto", missing, "jpg");
    const SaveOutcome tooLarge = AutoSaveShot(wide, nullptr, program_);
    EXPECT_EQ(tooLarge.kind, SaveOutcome::Kind::TooLarge);
    EXPECT_TRUE(SaveFailureText(tooLarge).contains(QStringLiteral("太大")));
    EXPECT_TRUE(QDir(missing).entryList(QDir::Files).isEmpty());
    writeConfig("auto", missing, "bmp");
    EXPECT_EQ(AutoSaveShot(wide, nullptr, program_).kind, SaveOutcome::Kind::Saved);
    EXPECT_EQ(QDir(missing).entryList(QDir::Files).size(), 1);
}

// Sequence: a fails and is told (1 box), and two more failures in a are silent. b fails and is
// told (2). a then succeeds. Removing a makes it fail again, and it is told again (3), because a
// success clears the memory of the earlier failure.
TEST_F(SavingTest, AutoSaveFailuresAreToldOncePerFolderUntilOneSucceeds) {
    const QString a = dir_.file("a");
    const QString b = dir_.file("b");
    AutoSaveReporter reporter;
    MessageBoxAnswerer boxes(QMessageBox::Ok);
    auto shot = [&](const QString& folder) {
        writeConfig("auto", folder, "bmp");
        // The outcome of each shot goes to the reporter, which decides whether to show a box, so
        // the showing is separate from the saving.
        reporter.report(AutoSaveShot(canvas_, nullptr, program_), nullptr);
    };
    shot(a);  // told
    shot(a);  // a held key: not again
    shot(a);
    shot(b);  // another folder: told
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("文件夹不存在")));
    EXPECT_TRUE(boxes.seen[0].text.contains(a));
    EXPECT_TRUE(boxes.seen[1].text.contains(b));
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("错误"));
    QDir().mkpath(a);
    shot(a);  // saved
    QDir(a).removeRecursively();
    shot(a);  // failing again after a success: told again
    EXPECT_EQ(boxes.seen.size(), 3u);
}

// Without automatic saving, whether no options file exists or Method is "manual", AutoSaveShot
// restores the minimised main window. With "auto" the window stays minimised.
TEST_F(SavingTest, ManualModeBringsTheMainWindowBack) {
    struct Case {
        const char* what;
        QString method;
        Qt::WindowState after;
    };
    const Case cases[] = {
        {"no config", "", Qt::WindowNoState},
        {"manual", "manual", Qt::WindowNoState},
        {"automatic: stays minimised", "auto", Qt::WindowMinimized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting the options file covers the case of never having been configured. It behaves
        // like manual.
        if (c.method.isEmpty()) QFile::remove(SaveOptions(program_).file());
        else writeConfig(c.method, dir_.path(), "bmp");
        QWidget mainWindow;
        mainWindow.show();
        mainWindow.setWindowState(Qt::WindowMinimized);
        AutoSaveShot(canvas_, &mainWindow, program_);
        EXPECT_EQ(mainWindow.windowState(), c.after);
    }
}

}  // namespace
