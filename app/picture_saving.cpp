#include "app/picture_saving.h"

#include <QApplication>
#include <QFileInfo>

#include "app/save_options.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/convert.h"

namespace {

const QString kTempPictureName = QStringLiteral("temp.bmp");

// The JPEG settings of every JPEG the program writes: baseline, quality 75, optimised tables,
// no smoothing.
bool ConvertToJpeg(const QString& source, const QString& target) {
    return ConvertBmpToJpeg(source, target, false, 75, true, 0);
}

QWidget* TopMostWindow(QWidget* widget) {
    QWidget* top = widget ? widget->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

}  // namespace

QString PictureExtension(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

PictureFormat FormatOfExtension(const QString& extension) {
    static const struct {
        const char* extension;
        PictureFormat format;
    } kFormats[] = {
        {"bmp", PictureFormat::Bmp},   {"jpg", PictureFormat::Jpeg}, {"tiff", PictureFormat::Tiff},
        {"png", PictureFormat::Png},   {"ppm", PictureFormat::Ppm},  {"pgm", PictureFormat::Pgm},
        {"pbm", PictureFormat::Pbm},   {"pcx", PictureFormat::Pcx},  {"pics", PictureFormat::Pics},
        {"sgi", PictureFormat::Sgi},
    };
    for (const auto& f : kFormats) {
        if (extension == QLatin1String(f.extension)) return f.format;
    }
    return PictureFormat::None;
}

AutoSaveTarget AutoSaveFileName(const QString& path, const QString& mode,
                                const QString& shotsFolderText, const QString& timeText) {
    if (path.isEmpty()) return {shotsFolderText + timeText + QStringLiteral(".jpg"), false};
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (IsBmpMode(mode)) return {folder + timeText + QStringLiteral(".bmp"), true};
    return {folder + timeText + QStringLiteral(".jpg"), false};
}

void SavePictureBytes(ByteView picture, const QString& name, const QString& tempFolder) {
    const PictureFormat format = FormatOfExtension(PictureExtension(name));
    if (format == PictureFormat::Bmp) {
        WriteWholeFile(name, picture);
        return;
    }
    const QString temp = tempFolder + kTempPictureName;
    WriteWholeFile(temp, picture);
    switch (format) {
    case PictureFormat::Jpeg: ConvertToJpeg(temp, name); break;
    case PictureFormat::Tiff: ConvertBmpToTiff(temp, name, false); break;
    case PictureFormat::Png: ConvertBmpToPng(temp, name, 24); break;
    case PictureFormat::Ppm: ConvertBmpToPpm(temp, name, true); break;
    case PictureFormat::Pgm: ConvertBmpToPgm(temp, name, true); break;
    case PictureFormat::Pbm: ConvertBmpToPbm(temp, name); break;
    case PictureFormat::Pcx: ConvertBmpToPcx(temp, name); break;
    case PictureFormat::Pics: ConvertBmpToPics(temp, name); break;
    case PictureFormat::Sgi: ConvertBmpToSgi(temp, name); break;
    case PictureFormat::Bmp:
    case PictureFormat::None: break;
    }
}

SavePictureDialog::SavePictureDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("保存抓屏图片")), lastName_(QStringLiteral("未命名")) {
    setObjectName(QStringLiteral("SavePictureDialog"));
    // Qt's own dialog everywhere, so that it behaves alike on every desktop and keeps its state.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);  // show the descriptions as they are written
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(DialogNameFilters(kSavePictureFilter));
    setDefaultSuffix(QStringLiteral("bmp"));
}

SavePictureDialog& SavePictureDialog::shared(QWidget* anyWidget) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<SavePictureDialog*>(window)) return *dialog;
    }
    // Owned by the top-level window (the main window), so it lives as long as the program;
    // without one, by the application's end.
    QWidget* owner = TopMostWindow(anyWidget);
    auto* dialog = new SavePictureDialog(owner);
    if (!owner) QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
    return *dialog;
}

QString SavePictureDialog::choose(const QString& folder) {
    setDirectory(folder);
    selectFile(lastName_);
    if (exec() != QDialog::Accepted) return {};
    const QString name = selectedFiles().value(0);
    if (!name.isEmpty()) lastName_ = QFileInfo(name).fileName();
    return name;
}

void SavePictureAs(Canvas& canvas, QWidget* dialogParent, const QString& programFolder) {
    // 1-3. The dialog opens in the shots folder every time; cancel saves nothing.
    const QString name = SavePictureDialog::shared(dialogParent).choose(SaveOptions(programFolder).shotsFolder());
    if (name.isEmpty()) return;
    // 4-6. The extension decides the format.
    SavePictureBytes(CanvasPictureBytes(canvas), name);
}

void AutoSaveShot(Canvas& shotCanvas, QWidget* mainWindow, const QString& programFolder) {
    const SaveOptions options(programFolder);
    // 1-2. Saving by hand: only the main window comes back.
    if (!IsAutoSaveMethod(options.read(kSaveMethodKey))) {
        if (mainWindow) mainWindow->setWindowState(Qt::WindowNoState);
        return;
    }
    // 3-5. Automatic: a BMP as it is, or a JPEG converted from "temp.bmp".
    const QString path = options.read(kSavePathKey);
    const QString mode = options.read(kSaveModeKey);
    const PictureBytes picture = CanvasPictureBytes(shotCanvas);
    const AutoSaveTarget target = AutoSaveFileName(path, mode, options.shotsFolderText(), CurrentTime());
    if (target.bmp) {
        WriteWholeFile(target.file, picture);
        return;
    }
    const QString temp = TempFolder() + kTempPictureName;
    WriteWholeFile(temp, picture);
    ConvertToJpeg(temp, target.file);
}
