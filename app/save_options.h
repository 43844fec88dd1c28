#pragma once
// How screenshots are saved: "config.ini" in the program's folder, section "Save", keys
// "Method", "Path" and "Mode". Only the options window writes it; every reader takes a missing
// file, section or key as an empty text and compares Method and Mode lower-cased.
#include <QString>

#include "platform/files.h"

inline const QString kSaveMethodKey = QStringLiteral("Method");
inline const QString kSavePathKey = QStringLiteral("Path");
inline const QString kSaveModeKey = QStringLiteral("Mode");
inline const QString kAutoSaveMethod = QStringLiteral("auto");
inline const QString kBmpMode = QStringLiteral("bmp");
inline const QString kJpegMode = QStringLiteral("jpg");

bool IsAutoSaveMethod(const QString& method);  // "auto" in any case
bool IsBmpMode(const QString& mode);           // "bmp" in any case

class SaveOptions {
public:
    explicit SaveOptions(QString programFolder = ProgramFolder());

    QString file() const;              // programFolder + "/config.ini"
    QString shotsFolder() const;       // programFolder + "/截屏文件", where shots go by default
    QString shotsFolderText() const;   // the same with a trailing "/", as shown and stored as Path
    const QString& programFolder() const { return programFolder_; }

    QString read(const QString& key) const;  // empty when missing
    // False when the value could not be stored (see WriteIniValue).
    bool write(const QString& key, const QString& value) const;

private:
    QString programFolder_;
};
