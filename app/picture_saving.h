#pragma once
// Saving a canvas's picture: by hand, in the format that the chosen name's extension selects,
// and automatically after every shot, under a name made from the time of the shot.
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "platform/bytes.h"
#include "platform/convert.h"
#include "platform/dialog_filters.h"
#include "platform/files.h"

class Canvas;

enum class PictureFormat { None, Bmp, Jpeg, Tiff, Png, Ppm, Pgm, Pbm, Pcx, Pics, Sgi };

// The save dialog's filter: pairs of a description and a pattern, separated by "|".
inline const QString kSavePictureFilter = QStringLiteral(
    "BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|TIFF文件(*.tiff)|*.tiff|PNG文件(*.png)|*.png|"
    "PPM文件(*.ppm)|*.ppm|PGM文件(*.pgm)|*.pgm|PBM文件(*.pbm)|*.pbm|PCX文件(*.pcx)|*.pcx|"
    "PICS文件(*.pcis)|*.pics|SGI文件(*.sgi)|*.sgi");

// The extension of each of the filter's patterns, in its order ("bmp", "jpg", ...).
QStringList SavePictureExtensions();

// The extension of the file name in `name` (the text after its last "."; empty when the name
// has none). Dots in folder names do not count.
QString PictureExtension(const QString& name);
// The format an extension selects, whatever its case; "jpeg" and "tif" are JPEG and TIFF.
PictureFormat FormatOfExtension(const QString& extension);

// Where an automatic save goes: `path` (a "/" added unless it ends with one) + `timeText` +
// ".bmp" or ".jpg" as `mode` says; an empty path means a JPEG in `shotsFolderText`.
struct AutoSaveTarget {
    QString file;
    bool bmp = false;
};
AutoSaveTarget AutoSaveFileName(const QString& path, const QString& mode,
                                const QString& shotsFolderText, const QString& timeText);

// What became of a save.
struct SaveOutcome {
    enum class Kind {
        Saved,
        NoPicture,      // a picture without pixels: nothing is written
        UnknownFormat,  // the name's extension selects none of the formats
        NotWritten,     // the file (or "temp.bmp") could not be written: `error` says why
        NotConverted,   // the converter failed on a picture it could read
        TooLarge,       // over what the converter takes for the format: `limits` says what it takes
        Skipped,        // nothing to do (saving by hand only)
    };
    Kind kind = Kind::Saved;
    FileFault error = FileFault::None;
    QString file;  // the file that was (or was to be) written
    int width = 0;  // the picture's size, for TooLarge
    int height = 0;
    ConversionLimits limits{};

    bool failed() const { return kind != Kind::Saved && kind != Kind::Skipped; }
};

// Writes `picture` (PictureBytes) as `name` in the format that its extension selects. For every
// format but BMP the picture first goes to "temp.bmp" in `tempFolder`, from which the converter
// reads. A picture without pixels, or a name whose extension selects no format, writes nothing.
SaveOutcome SavePictureBytes(ByteView picture, const QString& name, const QString& tempFolder = TempFolder());

// What the user is told about a failed save.
QString SaveFailureText(const SaveOutcome& outcome);
inline const QString kNoPictureText = QStringLiteral("没找到需要保存的图片！");

// The program's one save dialog for pictures, shared by the main window and the image editor;
// it keeps the name and the file type chosen last for the next time. A name typed without an
// extension gets the chosen type's.
class SavePictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SavePictureDialog(QWidget* parent);

    // The dialog of this program run, created on first use as a window of the top-level window
    // that holds `anyWidget`.
    static SavePictureDialog& shared(QWidget* anyWidget);

    // Shows the dialog modal, opened in `folder`; the chosen full name, empty on cancel.
    QString choose(const QString& folder);

    void accept() override;

private:
    QString lastName_;
    QString typedName_;  // a name the dialog itself would have split, taken whole
};

// Asks for a name with the shared dialog, opened in the shots folder, and saves the canvas's
// picture under it. A canvas without pixels is not offered; a failed save is reported, and a
// name of no known format is asked for again.
void SavePictureAs(Canvas& canvas, QWidget* dialogParent,
                   const QString& programFolder = ProgramFolder());

// After a shot: saves the shot canvas when "config.ini" asks for automatic saving (a shot
// without pixels is skipped); otherwise brings `mainWindow` (if any) back to its normal state
// and returns Skipped. Failures are returned, not shown.
SaveOutcome AutoSaveShot(Canvas& shotCanvas, QWidget* mainWindow,
                         const QString& programFolder = ProgramFolder());

// Tells the user about failed automatic saves, once per folder until a save there succeeds
// again, so that a held key does not bury the user in boxes.
class AutoSaveReporter {
public:
    void report(const SaveOutcome& outcome, QWidget* parent);

private:
    QStringList reportedFolders_;
};
