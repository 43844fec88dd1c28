#include "app/picture_saving.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

#include "app/save_options.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/messages.h"
#include "platform/picture.h"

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

QStringList SavePictureExtensions() {
    const QStringList parts = kSavePictureFilter.split(QLatin1Char('|'));
    QStringList extensions;
    for (qsizetype i = 1; i < parts.size(); i += 2) extensions << parts[i].mid(parts[i].lastIndexOf(QLatin1Char('.')) + 1);
    return extensions;
}

QString PictureExtension(const QString& name) {
    const QString fileName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

PictureFormat FormatOfExtension(const QString& extension) {
    static const struct {
        const char* extension;
        PictureFormat format;
    } kFormats[] = {
        {"bmp", PictureFormat::Bmp},   {"jpg", PictureFormat::Jpeg}, {"jpeg", PictureFormat::Jpeg},
        {"tiff", PictureFormat::Tiff}, {"tif", PictureFormat::Tiff}, {"png", PictureFormat::Png},
        {"ppm", PictureFormat::Ppm},   {"pgm", PictureFormat::Pgm},  {"pbm", PictureFormat::Pbm},
        {"pcx", PictureFormat::Pcx},   {"pics", PictureFormat::Pics}, {"sgi", PictureFormat::Sgi},
    };
    for (const auto& f : kFormats) {
        if (extension.compare(QLatin1String(f.extension), Qt::CaseInsensitive) == 0) return f.format;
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

namespace {

bool HasPixels(ByteView picture) {
    return IsPictureBytes(picture) && PictureBytesWidth(picture) > 0 && PictureBytesHeight(picture) > 0;
}

SaveOutcome Outcome(SaveOutcome::Kind kind, const QString& file, FileFault error = FileFault::None) {
    return SaveOutcome{kind, error, file};
}

// Writes `picture` as a BMP file, or through "temp.bmp" and the converter of `format`.
SaveOutcome WritePicture(ByteView picture, const QString& name, PictureFormat format, const QString& tempFolder) {
    if (!HasPixels(picture)) return Outcome(SaveOutcome::Kind::NoPicture, name);
    if (format == PictureFormat::None) return Outcome(SaveOutcome::Kind::UnknownFormat, name);
    if (format == PictureFormat::Bmp) {
        if (WriteWholeFile(name, picture)) return Outcome(SaveOutcome::Kind::Saved, name);
        return Outcome(SaveOutcome::Kind::NotWritten, name, LastWriteError());
    }
    // Refused before anything is written: the converter would fail only after seconds of work.
    ConversionLimits limits = ConverterLimits();
    if (format == PictureFormat::Pics) limits.width = std::min(limits.width, kPicsWidthLimit);
    const int width = PictureBytesWidth(picture);
    const int height = PictureBytesHeight(picture);
    if (!limits.take(width, height)) {
        SaveOutcome tooLarge = Outcome(SaveOutcome::Kind::TooLarge, name);
        tooLarge.width = width;
        tooLarge.height = height;
        tooLarge.limits = limits;
        return tooLarge;
    }
    const QString temp = tempFolder + kTempPictureName;
    if (!WriteWholeFile(temp, picture)) return Outcome(SaveOutcome::Kind::NotWritten, temp, LastWriteError());
    bool converted = false;
    switch (format) {
    case PictureFormat::Jpeg: converted = ConvertToJpeg(temp, name); break;
    case PictureFormat::Tiff: converted = ConvertBmpToTiff(temp, name, false); break;
    case PictureFormat::Png: converted = ConvertBmpToPng(temp, name, 24); break;
    case PictureFormat::Ppm: converted = ConvertBmpToPpm(temp, name, true); break;
    case PictureFormat::Pgm: converted = ConvertBmpToPgm(temp, name, true); break;
    case PictureFormat::Pbm: converted = ConvertBmpToPbm(temp, name); break;
    case PictureFormat::Pcx: converted = ConvertBmpToPcx(temp, name); break;
    case PictureFormat::Pics: converted = ConvertBmpToPics(temp, name); break;
    case PictureFormat::Sgi: converted = ConvertBmpToSgi(temp, name); break;
    case PictureFormat::Bmp:
    case PictureFormat::None: break;
    }
    if (converted) return Outcome(SaveOutcome::Kind::Saved, name);
    // The temp file was just written, so a write error now is the target's.
    const FileFault error = LastWriteError();
    return Outcome(error == FileFault::None ? SaveOutcome::Kind::NotConverted : SaveOutcome::Kind::NotWritten,
                   name, error);
}

// The save dialog's own words for why a picture file could not be written.
QString SaveFaultText(FileFault error) {
    switch (error) {
    case FileFault::FolderGone: return QStringLiteral("文件夹不存在");
    case FileFault::NoPermission: return QStringLiteral("没有写入这个文件夹的权限");
    case FileFault::NoSpace: return QStringLiteral("磁盘空间不足");
    case FileFault::None:
    case FileFault::Other: break;
    }
    return QStringLiteral("文件无法写入");
}

// A count of pixels as people say it: "16000", "3.5 万", "1.28 亿".
QString PixelCountText(std::int64_t pixels) {
    if (pixels >= 100000000) return QStringLiteral("%1 亿").arg(double(pixels) / 1e8, 0, 'g', 4);
    if (pixels >= 10000) return QStringLiteral("%1 万").arg(double(pixels) / 1e4, 0, 'g', 4);
    return QString::number(pixels);
}

}  // namespace

SaveOutcome SavePictureBytes(ByteView picture, const QString& name, const QString& tempFolder) {
    return WritePicture(picture, name, FormatOfExtension(PictureExtension(name)), tempFolder);
}

QString SaveFailureText(const SaveOutcome& outcome) {
    const QString file = QDir::toNativeSeparators(outcome.file);
    switch (outcome.kind) {
    case SaveOutcome::Kind::NoPicture: return kNoPictureText;
    case SaveOutcome::Kind::UnknownFormat: {
        const QString extension = PictureExtension(outcome.file);
        const QString what = extension.isEmpty() ? QStringLiteral("文件名没有扩展名")
                                                 : QStringLiteral("不能识别扩展名“.%1”").arg(extension);
        return QStringLiteral("图片没有保存：%1。\n\n请用以下十种格式之一的扩展名：\n%2")
            .arg(what, SavePictureExtensions().join(QStringLiteral("、")));
    }
    case SaveOutcome::Kind::NotWritten:
        return QStringLiteral("图片没有保存：%1。\n\n%2").arg(SaveFaultText(outcome.error), file);
    case SaveOutcome::Kind::NotConverted:
        return QStringLiteral("图片没有保存：无法转换成“.%1”格式。\n\n%2").arg(PictureExtension(outcome.file), file);
    case SaveOutcome::Kind::TooLarge: {
        const ConversionLimits& limits = outcome.limits;
        const QString sides = limits.width == limits.height
                                  ? QStringLiteral("宽和高都不能超过 %1 像素").arg(limits.width)
                                  : QStringLiteral("宽不能超过 %1 像素，高不能超过 %2 像素").arg(limits.width).arg(limits.height);
        return QStringLiteral("图片没有保存：图片太大（%1 x %2 像素），无法转换成“.%3”格式。\n\n"
                              "转换成这种格式的图片%4，总共不能超过 %5 像素。BMP 格式没有这个限制。\n\n%6")
            .arg(outcome.width)
            .arg(outcome.height)
            .arg(PictureExtension(outcome.file), sides, PixelCountText(limits.pixels), file);
    }
    case SaveOutcome::Kind::Saved:
    case SaveOutcome::Kind::Skipped: break;
    }
    return {};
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
    typedName_.clear();
    if (exec() != QDialog::Accepted) return {};
    const QString name = typedName_.isEmpty() ? selectedFiles().value(0) : typedName_;
    if (!name.isEmpty()) lastName_ = QFileInfo(name).fileName();
    return name;
}

void SavePictureDialog::accept() {
    // A name typed without an extension is saved as the chosen file type.
    // (The type list shows the descriptions alone, and that is what selectedNameFilter gives.)
    const auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const QString extension = SavePictureExtensions().value(types ? types->currentIndex() : 0);
    if (!extension.isEmpty()) setDefaultSuffix(extension);
    // Qt reads a name with double quotes as a list of quoted names ("a" "b"); the name typed
    // here is always one name, quotes included.
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    if (!typed.contains(QLatin1Char('"'))) {
        QFileDialog::accept();
        return;
    }
    QString name = QDir(directory().absolutePath()).absoluteFilePath(typed);
    const QFileInfo info(name);
    if (info.isDir()) {
        setDirectory(name);
        edit->clear();
        return;
    }
    if (!info.fileName().contains(QLatin1Char('.')) && !defaultSuffix().isEmpty()) {
        name += QLatin1Char('.') + defaultSuffix();
    }
    if (QFileInfo::exists(name)) {
        const QString question = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(name).fileName());
        if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes) {
            return;
        }
    }
    typedName_ = name;
    QDialog::accept();
}

void SavePictureAs(Canvas& canvas, QWidget* dialogParent, const QString& programFolder) {
    // A canvas without pixels holds nothing a picture file could carry.
    if (canvas.width() <= 0 || canvas.height() <= 0) {
        ShowMessage(kNoPictureText, kMessageInformation, {}, dialogParent);
        return;
    }
    // The dialog opens in the shots folder; cancel saves nothing.
    SavePictureDialog& dialog = SavePictureDialog::shared(dialogParent);
    QString folder = SaveOptions(programFolder).shotsFolder();
    for (;;) {
        const QString name = dialog.choose(folder);
        if (name.isEmpty()) return;
        // The extension decides the format.
        const SaveOutcome outcome = SavePictureBytes(CanvasPictureBytes(canvas), name);
        if (!outcome.failed()) return;
        ShowMessage(SaveFailureText(outcome), kMessageError, QStringLiteral("错误"), dialogParent);
        // A name of no known format is asked for again, where the user was.
        if (outcome.kind != SaveOutcome::Kind::UnknownFormat) return;
        folder = QFileInfo(name).absolutePath();
    }
}

SaveOutcome AutoSaveShot(Canvas& shotCanvas, QWidget* mainWindow, const QString& programFolder) {
    const SaveOptions options(programFolder);
    // Saving by hand: only the main window comes back.
    if (!IsAutoSaveMethod(options.read(kSaveMethodKey))) {
        if (mainWindow) mainWindow->setWindowState(Qt::WindowNoState);
        return Outcome(SaveOutcome::Kind::Skipped, {});
    }
    // Automatic: a BMP as it is, or a JPEG converted from "temp.bmp". A shot without
    // pixels (a plain click, no window in front) is skipped.
    const QString path = options.read(kSavePathKey);
    const QString mode = options.read(kSaveModeKey);
    const PictureBytes picture = CanvasPictureBytes(shotCanvas);
    if (!HasPixels(picture)) return Outcome(SaveOutcome::Kind::Skipped, {});
    const AutoSaveTarget target = AutoSaveFileName(path, mode, options.shotsFolderText(), CurrentTime());
    return WritePicture(picture, target.file, target.bmp ? PictureFormat::Bmp : PictureFormat::Jpeg, TempFolder());
}

void AutoSaveReporter::report(const SaveOutcome& outcome, QWidget* parent) {
    if (outcome.kind == SaveOutcome::Kind::Skipped) return;
    const QString folder = QFileInfo(outcome.file).absolutePath();
    if (!outcome.failed()) {
        reportedFolders_.removeAll(folder);
        return;
    }
    if (reportedFolders_.contains(folder)) return;
    // Noted before the box shows: shots taken while it is open fail into the same folder.
    reportedFolders_ << folder;
    ShowMessage(QStringLiteral("自动保存截图失败。\n") + SaveFailureText(outcome), kMessageError, QStringLiteral("错误"),
                parent);
}
