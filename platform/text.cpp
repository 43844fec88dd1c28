#include "platform/text.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QStringEncoder>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// The converters hold a pending half character at the end of a call and drop it silently.
// A line feed is a complete character in both directions and never the second byte of a
// GBK pair, so converting the text followed by one and removing it again flushes that
// pending half as a replacement character (or an encoding error).
QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text + QLatin1Char('\n'));
    bytes.chop(1);
    return bytes;
}

std::optional<QByteArray> ToGbkExact(const QString& text) {
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text + QLatin1Char('\n'));
    if (encoder.hasError() || !bytes.endsWith('\n')) return std::nullopt;
    bytes.chop(1);
    return bytes;
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes + '\n');
    text.chop(1);
    return text;
}

QString ToText(long long value) {
    return QString::number(value);
}

QString ToText(double value) {
    if (value == 0) return QStringLiteral("0");  // also for -0
    // Whole values print all their digits ("100000000000000000000", not "1e+20").
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString ToText(const QByteArray& bytes) {
    return FromGbk(bytes);
}

double TextToNumber(const QString& text) {
    // Collect the longest leading part of the form [spaces][sign]digits[.digits][e[sign]digits].
    std::string number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k).unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    while (at(i) == u' ' || at(i) == u'\t') ++i;
    if (at(i) == u'+' || at(i) == u'-') number += char(at(i++));
    bool digits = false;
    while (isDigit(at(i))) { number += char(at(i++)); digits = true; }
    if (at(i) == u'.') {
        number += char(at(i++));
        while (isDigit(at(i))) { number += char(at(i++)); digits = true; }
    }
    if (!digits) return 0;
    if (at(i) == u'e' || at(i) == u'E') {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (at(k) == u'+' || at(k) == u'-') exponent += char(at(k++));
        if (isDigit(at(k))) {
            while (isDigit(at(k))) exponent += char(at(k++));
            number += exponent;
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // An overflowing exponent gives the largest finite number rather than infinity, so that
    // callers can keep doing plain arithmetic on the result.
    if (std::isinf(value)) return std::copysign(std::numeric_limits<double>::max(), value);
    return value;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int TextToInt(const QString& text) {
    return TruncateToInt(TextToNumber(text));
}

QString ToLowerCase(const QString& text) {
    QString lower = text;
    for (QChar& c : lower) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

QString FormatNumber(double value, int decimals) {
    return QString::number(value, 'f', decimals < 0 ? 0 : decimals);
}

double RoundNumber(double value, int decimals) {
    // Ties go away from zero.
    if (!std::isfinite(value)) return value;
    if (decimals == 0) return std::round(value);
    if (decimals < 0) {  // to tens, hundreds, ...
        const double unit = std::pow(10.0, -decimals);
        return std::isfinite(unit) ? std::round(value / unit) * unit : 0.0;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Past 2^53 every double is whole already at this scale: nothing left to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.007199254740992e15) return value;
    return std::round(scaled) / scale;
}
