#pragma once
// INI files with the behaviour of the Windows profile functions, stored as GBK bytes.
// Section and key names match without regard to ASCII case; writing creates file, section
// and key as needed, replaces a value where it stands and keeps every other line byte for byte.
// Names and values are trimmed of blanks on both sides (values are also stored so); only the first section of a name is
// used; a line without "=" is a key with an empty value; ";" starts no comment (a line
// ";x=1" is the key ";x"). New lines take the file's line end (CR LF in a new file).
#include <QByteArray>
#include <QString>
#include <optional>

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue = {});
// False, leaving the file as it was, when it cannot be read or replaced, or when the entry
// cannot be stored so that it reads back the same (a line break anywhere, a key that is
// empty, holds "=" or starts with "[", a character without a GBK form). The file is
// replaced through a new file in the same folder, so a failed write never cuts it.
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);

// The same rules on a file's bytes, for callers and tests that hold the content.
std::optional<QString> FindIniValue(const QByteArray& content, const QString& section,
                                    const QString& key);
// Names and values without the blanks (space, tab, CR, VT, FF) on both sides, as they are
// compared and read.
QString TrimIniText(const QString& text);

// The content unchanged when the entry cannot be stored (see WriteIniValue).
QByteArray SetIniValue(const QByteArray& content, const QString& section, const QString& key,
                       const QString& value);
