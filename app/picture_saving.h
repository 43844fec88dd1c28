#pragma once
// Saving a canvas's picture: by hand, in the format that the chosen name's extension selects,
// and automatically after every shot, under a name made from the time of the shot.
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "platform/bytes.h"
#include "platform/dialog_filters.h"
#include "platform/files.h"

class Canvas;

enum class PictureFormat { None, Bmp, Jpeg, Tiff, Png, Ppm, Pgm, Pbm, Pcx, Pics, Sgi };

// The save dialog's filter: pairs of a description and a pattern, separated by "|".
inline const QString kSavePictureFilter = QStringLiteral(
    "BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|TIFF文件(*.tiff)|*.tiff|PNG文件(*.png)|*.png|"
    "PPM文件(*.ppm)|*.ppm|PGM文件(*.pgm)|*.pgm|PBM文件(*.pbm)|*.pbm|PCX文件(*.pcx)|*.pcx|"
    "PICS文件(*.pcis)|*.pics|SGI文件(*.sgi)|*.sgi");

// The text after the last "." of `name`; the whole name when it holds no ".".
QString PictureExtension(const QString& name);
// The format an extension selects; compared exactly, so "BMP" or "jpeg" select none.
PictureFormat FormatOfExtension(const QString& extension);

// Where an automatic save goes: `path` (a "/" added unless it ends with one) + `timeText` +
// ".bmp" or ".jpg" as `mode` says; an empty path means a JPEG in `shotsFolderText`.
struct AutoSaveTarget {
    QString file;
    bool bmp = false;
};
AutoSaveTarget AutoSaveFileName(const QString& path, const QString& mode,
                                const QString& shotsFolderText, const QString& timeText);

// Writes `picture` (PictureBytes) as `name` in the format that its extension selects. For every
// format but BMP the picture first goes to "temp.bmp" in `tempFolder`, from which the converter
// reads; that happens even when the extension selects no format. Results are not reported.
void SavePictureBytes(ByteView picture, const QString& name, const QString& tempFolder = TempFolder());

// The program's one save dialog for pictures, shared by the main window and the image editor;
// it keeps the name chosen last for the next time.
class SavePictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SavePictureDialog(QWidget* parent);

    // The dialog of this program run, created on first use as a window of the top-level window
    // that holds `anyWidget`.
    static SavePictureDialog& shared(QWidget* anyWidget);

    // Shows the dialog modal, opened in `folder`; the chosen full name, empty on cancel.
    QString choose(const QString& folder);

private:
    QString lastName_;
};

// Asks for a name with the shared dialog, opened in the shots folder, and saves the canvas's
// picture under it.
void SavePictureAs(Canvas& canvas, QWidget* dialogParent,
                   const QString& programFolder = ProgramFolder());

// After a shot: saves the shot canvas when "config.ini" asks for automatic saving; otherwise
// brings `mainWindow` (if any) back to its normal state.
void AutoSaveShot(Canvas& shotCanvas, QWidget* mainWindow,
                  const QString& programFolder = ProgramFolder());
