// The INI reader and writer on arbitrary file bytes and names. Besides not crashing: a value
// that can be stored reads back after writing, writing it again changes nothing, and every
// line but the one written (and the lines added) stays byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QList>

#include "platform/ini.h"
#include "platform/text.h"

namespace {

// Takes the bytes up to the next 0x00 as one GBK text.
QString NextText(const std::uint8_t*& data, std::size_t& size) {
    std::size_t n = 0;
    while (n < size && data[n] != 0) ++n;
    const QString text = FromGbk(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n)));
    const std::size_t used = n < size ? n + 1 : n;
    data += used;
    size -= used;
    return text;
}

bool Storable(const QString& section, const QString& key, const QString& value) {
    for (const QString& s : {section, key, value}) {
        if (s.contains(u'\n') || s.contains(u'\r') || !ToGbkExact(s)) return false;
    }
    const QString k = TrimIniText(key);
    return !k.isEmpty() && !k.contains(u'=') && !k.startsWith(u'[');
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// At most `removed` lines of `before` are gone and at most `added` new ones appear; all other
// lines are the same bytes in the same order.
void CheckLinesKept(const QByteArray& before, const QByteArray& after, qsizetype removed, qsizetype added) {
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    Check(a.size() - head - tail <= removed);
    Check(b.size() - head - tail <= added);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString section = NextText(data, size);
    const QString key = NextText(data, size);
    const QString value = NextText(data, size);
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const std::optional<QString> before = FindIniValue(content, section, key);
    const QByteArray updated = SetIniValue(content, section, key, value);
    if (!Storable(section, key, value)) {
        Check(updated == content);
        return 0;
    }
    Check(FindIniValue(updated, section, key) == TrimIniText(value));
    Check(SetIniValue(updated, section, key, value) == updated);
    // A replaced value changes one line. A new key or section adds one or two lines, and
    // may end an unended last line (which then differs, and an empty piece follows it).
    CheckLinesKept(content, updated, 1, before ? 1 : 4);
    return 0;
}
