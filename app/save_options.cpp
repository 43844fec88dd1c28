/*
 * Builds the path of config.ini and of the default shots folder from the program folder, and reads
 * or writes single values in the file's Save section.
 */
#include "app/save_options.h"

#include <utility>

#include "app/working_folders.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {
const QString kSaveSection = QStringLiteral("Save");
}

// Lower-cased before the comparison, so "Auto", "AUTO" and "auto" all count as automatic saving.
bool IsAutoSaveMethod(const QString& method) { return ToLowerCase(method) == kAutoSaveMethod; }

bool IsBmpMode(const QString& mode) { return ToLowerCase(mode) == kBmpMode; }

SaveOptions::SaveOptions(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString SaveOptions::file() const { return programFolder_ + QStringLiteral("/config.ini"); }

QString SaveOptions::shotsFolder() const { return programFolder_ + "/" + kShotsFolderName; }

// The trailing slash makes this text differ from shotsFolder, so the two are not interchangeable
// in comparisons.
QString SaveOptions::shotsFolderText() const { return shotsFolder() + QLatin1Char('/'); }

QString SaveOptions::read(const QString& key) const {
    // The default passed is an empty text, returned when the value is missing.
    return ReadIniValue(file(), kSaveSection, key, QString());
}

bool SaveOptions::write(const QString& key, const QString& value) const {
    return WriteIniValue(file(), kSaveSection, key, value);
}
