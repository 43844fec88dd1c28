#pragma once
// INI files with the behaviour of the Windows profile functions, stored as GBK bytes.
// Section and key names match without regard to ASCII case; writing creates file, section
// and key as needed, replaces a value where it stands and keeps every other line byte for byte.
#include <QByteArray>
#include <QString>
#include <optional>

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue = {});
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);

// The same rules on a file's bytes, for callers and tests that hold the content.
std::optional<QString> FindIniValue(const QByteArray& content, const QString& section,
                                    const QString& key);
QByteArray SetIniValue(const QByteArray& content, const QString& section, const QString& key,
                       const QString& value);
