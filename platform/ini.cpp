#include "platform/ini.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

// Lines are split on "\n" bytes, and "=" is looked for as a byte: neither can be the second
// byte of a GBK character. "[", "]" and "\" can, so sections and names are recognised on
// the decoded text of each line.

namespace {

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool SameName(const QString& a, const QString& b) {
    return ToLowerCase(a) == ToLowerCase(b);
}

struct IniLine {
    qsizetype begin = 0;    // first byte of the line
    qsizetype bodyEnd = 0;  // end of its text, before any "\r" and the "\n"
    qsizetype next = 0;     // first byte of the following line
    enum Kind { Blank, Section, Entry } kind = Blank;
    QString name;           // section name or key, trimmed
    qsizetype equals = -1;  // byte offset of the "=" of an entry, -1 when it has none
};

std::vector<IniLine> ParseLines(const QByteArray& content) {
    std::vector<IniLine> lines;
    qsizetype at = 0;
    while (at < content.size()) {
        IniLine line;
        line.begin = at;
        qsizetype newline = content.indexOf('\n', at);
        line.next = newline < 0 ? content.size() : newline + 1;
        line.bodyEnd = newline < 0 ? content.size() : newline;
        while (line.bodyEnd > line.begin && content.at(line.bodyEnd - 1) == '\r') --line.bodyEnd;
        at = line.next;

        const QByteArray body = content.mid(line.begin, line.bodyEnd - line.begin);
        const QString text = TrimIniText(FromGbk(body));
        if (text.isEmpty()) {
            lines.push_back(line);
            continue;
        }
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (text.startsWith(QLatin1Char('[')) && close > 0) {
            line.kind = IniLine::Section;
            line.name = TrimIniText(text.mid(1, close - 1));
        } else {
            line.kind = IniLine::Entry;
            const qsizetype equals = body.indexOf('=');
            line.equals = equals < 0 ? -1 : line.begin + equals;
            line.name = equals < 0 ? text : TrimIniText(FromGbk(body.left(equals)));
        }
        lines.push_back(line);
    }
    return lines;
}

// Where a section lies in the parsed lines: its header and the lines up to the next header.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t end = 0;  // one past its last line
};

// The first section of that name; like the profile functions, a later section of the same
// name is never looked at.
std::optional<SectionSpan> FindSection(const std::vector<IniLine>& lines, const QString& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Section || !SameName(lines[i].name, section)) continue;
        SectionSpan span{i, i + 1};
        while (span.end < lines.size() && lines[span.end].kind != IniLine::Section) ++span.end;
        return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<IniLine>& lines, const SectionSpan& span,
                                   const QString& key) {
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (lines[i].kind == IniLine::Entry && SameName(lines[i].name, key)) return i;
    }
    return std::nullopt;
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The file's own line end, CR LF for a new file.
QByteArray LineEndOf(const QByteArray& content) {
    const qsizetype newline = content.indexOf('\n');
    if (newline < 0) return "\r\n";
    return newline > 0 && content.at(newline - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// The new content, or nothing when the names or the value cannot be stored so that they
// read back the same: line breaks, a key holding "=" or starting with "[", or characters
// without a GBK form.
std::optional<QByteArray> UpdatedContent(const QByteArray& content, const QString& sectionName,
                                         const QString& keyName, const QString& value) {
    const QString section = TrimIniText(sectionName);
    const QString key = TrimIniText(keyName);
    if (HasLineBreak(sectionName) || HasLineBreak(keyName) || HasLineBreak(value)) return std::nullopt;
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const auto sectionBytes = ToGbkExact(section);
    const auto keyBytes = ToGbkExact(key);
    // Stored as it will read back: blanks around a value do not survive reading anyway.
    const auto valueBytes = ToGbkExact(TrimIniText(value));
    if (!sectionBytes || !keyBytes || !valueBytes) return std::nullopt;

    const std::vector<IniLine> lines = ParseLines(content);
    const QByteArray eol = LineEndOf(content);
    const auto span = FindSection(lines, section);
    if (!span) {
        QByteArray out = content;
        if (!out.isEmpty() && !out.endsWith('\n')) out += eol;
        out += '[' + *sectionBytes + ']' + eol + *keyBytes + '=' + *valueBytes + eol;
        return out;
    }
    if (const auto found = FindKey(lines, *span, key)) {
        // Keep the key as written and the spacing after "="; replace what follows.
        const IniLine& line = lines[*found];
        QByteArray head;
        if (line.equals >= 0) {
            qsizetype valueStart = line.equals + 1;
            while (valueStart < line.bodyEnd && (content.at(valueStart) == ' ' || content.at(valueStart) == '\t'))
                ++valueStart;
            head = content.mid(line.begin, valueStart - line.begin);
        } else {
            qsizetype keyEnd = line.bodyEnd;
            while (keyEnd > line.begin && IsBlankByte(content.at(keyEnd - 1))) --keyEnd;
            head = content.mid(line.begin, keyEnd - line.begin) + '=';
        }
        return content.left(line.begin) + head + *valueBytes + content.mid(line.bodyEnd);
    }
    // A new key goes after the section's last non-blank line.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (lines[i].kind != IniLine::Blank) last = i;
    }
    const qsizetype insertAt = lines[last].next;
    QByteArray entry = *keyBytes + '=' + *valueBytes + eol;
    if (insertAt == content.size() && !content.endsWith('\n')) entry.prepend(eol);
    return content.left(insertAt) + entry + content.mid(insertAt);
}

// The file's bytes; empty when it does not exist, nothing when it exists but cannot be read
// (so that a write never replaces a file it could not read).
std::optional<QByteArray> ReadExisting(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

QString TrimIniText(const QString& text) {
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

std::optional<QString> FindIniValue(const QByteArray& content, const QString& section,
                                    const QString& key) {
    const std::vector<IniLine> lines = ParseLines(content);
    const auto span = FindSection(lines, TrimIniText(section));
    if (!span) return std::nullopt;
    const auto found = FindKey(lines, *span, TrimIniText(key));
    if (!found) return std::nullopt;
    const IniLine& line = lines[*found];
    if (line.equals < 0) return QString();  // a key without "=" has an empty value
    return TrimIniText(FromGbk(content.mid(line.equals + 1, line.bodyEnd - line.equals - 1)));
}

QByteArray SetIniValue(const QByteArray& content, const QString& section, const QString& key,
                       const QString& value) {
    return UpdatedContent(content, section, key, value).value_or(content);
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue) {
    const ByteBlock bytes = ReadWholeFile(file);
    const QByteArray content(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return FindIniValue(content, section, key).value_or(defaultValue);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value) {
    QByteArray native = QFile::encodeName(file);
    if (native.isEmpty()) return false;
    // Through a symbolic link, the file it names is the one to update (and the link stays).
    char resolved[PATH_MAX];
    if (::realpath(native.constData(), resolved)) native = resolved;

    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;
    const auto content = ReadExisting(native);
    if (!content) return false;
    const auto updated = UpdatedContent(*content, section, key, value);
    if (!updated) return false;
    if (exists && *updated == *content) return true;
    // Replaced whole: a full disk or a crash leaves the old content or the new, never a cut one.
    return WriteWholeFile(QFile::decodeName(native), AsBytes(updated->constData(), std::size_t(updated->size())));
}
