#pragma once
// Texts: the program holds Unicode QStrings; GBK bytes appear only where texts are stored
// (INI files) or read from the outside as bytes.
#include <QByteArray>
#include <QString>
#include <concepts>
#include <optional>

// GBK here is the Windows code page 936 (0x80 is the euro sign). Characters that GBK lacks
// become "?"; bytes that are no GBK become U+FFFD.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// The GBK bytes of a text, or nothing when a character of it has no GBK form.
std::optional<QByteArray> ToGbkExact(const QString& text);

QString ToText(long long value);
QString ToText(double value);  // shortest decimal form; whole values without decimals
QString ToText(const QByteArray& bytes);  // bytes read from outside, taken as GBK
// Every other integer type (int, unsigned, std::size_t ...), which would otherwise be
// ambiguous between the two overloads above.
template <std::integral T>
    requires(!std::same_as<T, long long> && !std::same_as<T, bool>)
QString ToText(T value) {
    return QString::number(value);
}

// The number that the leading part of a text spells ("  12.5abc" -> 12.5, "abc" -> 0):
// spaces, a sign, digits with one decimal point, an optional exponent. An overflowing
// exponent gives the largest finite double of that sign.
double TextToNumber(const QString& text);
int TextToInt(const QString& text);  // TextToNumber truncated toward zero, clamped to int
int TruncateToInt(double value);      // toward zero, clamped to int; NaN gives 0

QString ToLowerCase(const QString& text);  // ASCII letters only, as the profile functions do
QString FormatNumber(double value, int decimals);  // fixed decimals: (4.0 / 3, 3) -> "1.333"
double RoundNumber(double value, int decimals);    // ties away from zero
