#pragma once
// Texts: the program holds Unicode QStrings; GBK bytes appear only where texts are stored
// (INI files) or read from the outside as bytes.
#include <QByteArray>
#include <QString>

QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

QString ToText(long long value);
QString ToText(double value);  // shortest decimal form; whole values without decimals
QString ToText(const QByteArray& bytes);  // bytes read from outside, taken as GBK

// The number that the leading part of a text spells ("  12.5abc" -> 12.5, "abc" -> 0).
double TextToNumber(const QString& text);
int TextToInt(const QString& text);  // TextToNumber truncated toward zero, clamped to int

QString ToLowerCase(const QString& text);  // ASCII letters only, as the profile functions do
QString FormatNumber(double value, int decimals);
double RoundNumber(double value, int decimals);
