/*
 * Checks the text helpers in platform/text.h through tables of input and expected output: reading
 * a leading number from a string, truncating and clamping to int, lower-casing ASCII letters only,
 * printing and rounding numbers, and converting between QString and GBK bytes. Each table loop
 * streams its input into the failure message, so a failing row names itself. Every string is built
 * from a UTF-8 literal by U, so the Chinese and full-width samples are read correctly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/text.h"

namespace {
// Decodes a UTF-8 literal; every input and expected string in this file goes through it.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}
}  // namespace

TEST(Text, TextToNumberReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // The parse stops at the first character that cannot continue a number. "1.2.3" gives 1.2, and
    // "1e" or "3e-x" drop the unfinished exponent. A lone sign, or a sign followed by a space,
    // gives 0, and "0x1A" stops after the "0". An overflowing exponent clamps to the largest
    // finite double of that sign rather than to infinity.
    const Case cases[] = {
        {"", 0},         {"abc", 0},        {"12", 12},          {"  12.5abc", 12.5},
        {"\t-7", -7},    {"+3", 3},         {"-", 0},            {".5", 0.5},
        {"5.", 5},       {"1.2.3", 1.2},    {"1e3", 1000},       {"2.5E-2x", 0.025},
        {"1e", 1},       {"1e+", 1},        {"3e-x", 3},         {"- 5", 0},
        {"800", 800},    {"1.333", 1.333},  {"0x1A", 0},         {"１２", 0},  // full-width digits are no digits
        {"12 34", 12},   {"1e999", std::numeric_limits<double>::max()},
        {"-1e999", -std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        // EXPECT_DOUBLE_EQ allows four units in the last place, so rows like 1.333 and 0.025 need
        // not be exact binary values.
        EXPECT_DOUBLE_EQ(TextToNumber(U(c.text)), c.value) << c.text;
    }
}

TEST(Text, TextToIntTruncatesTowardZeroAndClamps) {
    struct Case {
        const char* text;
        int value;
    };
    // "2.9" and "-2.9" show truncation toward zero, and "16字节" shows that trailing non-digits are
    // ignored. The eleven-digit rows clamp to INT_MAX and INT_MIN instead of wrapping.
    const Case cases[] = {
        {"", 0},           {"44100", 44100},        {"2.9", 2},        {"-2.9", -2},
        {"16字节", 16},    {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToInt(U(c.text)), c.value) << c.text;
    // NaN has no integer value, and TruncateToInt maps it to 0.
    EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

TEST(Text, ToLowerCaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(ToLowerCase(U("AUTO")), U("auto"));
    EXPECT_EQ(ToLowerCase(U("Bmp")), U("bmp"));
    // Only A to Z change; umlauts, Chinese characters and the ASCII punctuation on either side of
    // the capital-letter range stay as they are.
    EXPECT_EQ(ToLowerCase(U("ÄÖÜ配置Z[\\]@")), U("ÄÖÜ配置z[\\]@"));
    EXPECT_EQ(ToLowerCase(U("ＡＢＣ")), U("ＡＢＣ"));  // full-width letters stay
}

TEST(Text, NumbersAsText) {
    EXPECT_EQ(ToText(44100), U("44100"));
    EXPECT_EQ(ToText(-5LL), U("-5"));
    EXPECT_EQ(ToText(std::size_t{7}), U("7"));
    struct Case {
        double value;
        const char* text;
    };
    // -0.0 prints without its sign, and 1e20 prints all 21 digits instead of exponent form.
    const Case cases[] = {
        {0.0, "0"},  {-0.0, "0"},  {3.0, "3"},       {-100.0, "-100"},
        {0.5, "0.5"}, {1.25, "1.25"}, {1e20, "100000000000000000000"}, {0.1, "0.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), U(c.text)) << c.value;

    // The second argument is a fixed count of decimals, so "2.000" keeps its zeros. -1.5 at zero
    // decimals gives "-2": the half goes away from zero.
    EXPECT_EQ(FormatNumber(800.0 / 600.0, 3), U("1.333"));
    EXPECT_EQ(FormatNumber(2.0, 3), U("2.000"));
    EXPECT_EQ(FormatNumber(-1.5, 0), U("-2"));

    struct Rounding {
        double value;
        int decimals;
        double rounded;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. 600 / 1.333 is about 450.11
    // and gives 450. A negative count rounds to tens or hundreds, so 1250 at -2 gives 1300. 1e300
    // at five decimals must come back unchanged.
    const Rounding roundings[] = {
        {2.5, 0, 3},    {-2.5, 0, -3},  {2.4, 0, 2},     {600.0 / 1.333, 0, 450},
        {1.2345, 2, 1.23}, {1.235, 1, 1.2}, {1250, -2, 1300}, {1e300, 5, 1e300},
    };
    for (const Rounding& r : roundings)
        EXPECT_DOUBLE_EQ(RoundNumber(r.value, r.decimals), r.rounded) << r.value << " " << r.decimals;
}

TEST(Text, GbkRoundTripAndBadBytes) {
    const QString samples[] = {U("配置"), U("线路数"), U("采样率"), U("采样大小"), U("截屏文件"),
                               U("abc 123"), U("€")};
    // The round trip must give back each sample exactly, ASCII and the euro sign included.
    for (const QString& s : samples) EXPECT_EQ(FromGbk(ToGbk(s)), s) << s.toStdString();
    // These exact byte sequences are fixed, so an encoder that round-trips but uses other bytes
    // fails here.
    EXPECT_EQ(ToGbk(U("配置")), QByteArray("\xC5\xE4\xD6\xC3"));
    EXPECT_EQ(ToGbk(U("€")), QByteArray("\x80"));

    // A lead byte without its second byte becomes U+FFFD; it must not vanish or swallow
    // the next character.
    EXPECT_EQ(FromGbk(QByteArray("ab\xB1")), U("ab\uFFFD"));
    // The newline after the lone lead byte stays a character of its own.
    EXPECT_EQ(FromGbk(QByteArray("\xB1\n")), U("\uFFFD\n"));
    // With its second byte present, the same lead byte forms a single character.
    EXPECT_EQ(FromGbk(QByteArray("\xB1\xED")), U("表"));

    // For text that GBK can hold, the strict encoder gives the same bytes as ToGbk.
    EXPECT_EQ(ToGbkExact(U("录象文件")), ToGbk(U("录象文件")));
    // The strict encoder returns nullopt for a character outside GBK instead of substituting.
    EXPECT_FALSE(ToGbkExact(U("a😀")).has_value());
    EXPECT_FALSE(ToGbkExact(QString(QChar(0xD800))).has_value());  // lone surrogate
    // ToGbk turns the emoji, a surrogate pair, into one '?', and the letters on both sides
    // survive.
    EXPECT_EQ(ToGbk(U("a😀b")), QByteArray("a?b"));
    // ToText also accepts a byte array and decodes it to text.
    EXPECT_EQ(ToText(QByteArray("2")), U("2"));
}
