#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "support/test_util.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// GBK bytes of a UTF-8 literal, so fixtures can be written readably.
QByteArray G(const char* utf8) {
    return ToGbk(QString::fromUtf8(utf8));
}

// The character whose GBK form is the two given bytes.
QString GbkChar(unsigned char lead, unsigned char trail) {
    const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
    const QString c = FromGbk(QByteArray(bytes, 2));
    EXPECT_EQ(c.size(), 1);
    EXPECT_NE(c, QString(QChar(0xFFFD)));
    return c;
}

QByteArray ReadBytes(const QString& path) {
    const ByteBlock bytes = ReadWholeFile(path);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(WriteWholeFile(path, ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                              static_cast<std::size_t>(bytes.size()))));
}

class IniFile : public ::testing::Test {
protected:
    ScratchDir scratch;
    const QString soundIni = scratch.file(U("配置.ini"));
    const QString saveIni = scratch.file(QStringLiteral("config.ini"));
};

}  // namespace

TEST_F(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(ReadIniValue(soundIni, U("config"), U("线路数")), QString());
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Method"), U("manual")), U("manual"));
    EXPECT_FALSE(FileExists(saveIni)) << "reading creates nothing";

    WriteBytes(saveIni, "[Other]\r\nMethod=auto\r\n");
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Method"), U("none")), U("none"));
    WriteBytes(saveIni, "[Save]\r\nPath=x\r\n");
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Method"), U("none")), U("none"));
    EXPECT_EQ(ReadIniValue(scratch.path(), U("Save"), U("Path"), U("d")), U("d")) << "a folder";
}

TEST_F(IniFile, SoundSettingsRoundTripInGbk) {
    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("线路数"), ToText(2)));
    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("采样率"), ToText(22050)));
    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("采样大小"), ToText(16)));
    EXPECT_EQ(ReadBytes(soundIni), G("[config]\r\n线路数=2\r\n采样率=22050\r\n采样大小=16\r\n"));

    EXPECT_EQ(TextToInt(ReadIniValue(soundIni, U("config"), U("线路数"))), 2);
    EXPECT_EQ(TextToInt(ReadIniValue(soundIni, U("CONFIG"), U("采样率"))), 22050);
    EXPECT_EQ(TextToInt(ReadIniValue(soundIni, U("Config"), U("采样大小"))), 16);

    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("线路数"), ToText(1)));
    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("采样率"), ToText(44100)));
    ASSERT_TRUE(WriteIniValue(soundIni, U("config"), U("采样大小"), ToText(8)));
    EXPECT_EQ(ReadBytes(soundIni), G("[config]\r\n线路数=1\r\n采样率=44100\r\n采样大小=8\r\n"));
}

TEST_F(IniFile, SaveOptionsNamesMatchWithoutCase) {
    const QString shots = scratch.file(U("截屏文件/"));
    ASSERT_TRUE(WriteIniValue(saveIni, U("Save"), U("Method"), U("auto")));
    ASSERT_TRUE(WriteIniValue(saveIni, U("Save"), U("Path"), shots));
    ASSERT_TRUE(WriteIniValue(saveIni, U("Save"), U("Mode"), U("bmp")));
    EXPECT_EQ(ReadIniValue(saveIni, U("save"), U("METHOD")), U("auto"));
    EXPECT_EQ(ReadIniValue(saveIni, U("SAVE"), U("path")), shots);
    EXPECT_EQ(ReadIniValue(saveIni, U("sAvE"), U("mOdE")), U("bmp"));

    // Written back under other cases: the entries stay where and as they were named.
    ASSERT_TRUE(WriteIniValue(saveIni, U("SAVE"), U("METHOD"), QString()));
    ASSERT_TRUE(WriteIniValue(saveIni, U("save"), U("mode"), U("jpg")));
    EXPECT_EQ(ReadBytes(saveIni), "[Save]\r\nMethod=\r\nPath=" + ToGbk(shots) + "\r\nMode=jpg\r\n");
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Method"), U("default")), QString())
        << "an empty value is a value";
}

TEST(IniContent, ValueReplacedInPlaceAndEveryOtherLineKept) {
    // Odd but legal lines around the entry: comments, blank lines with spaces, LF-only
    // lines, bytes that are no GBK, a key without "=", a second section of the same name.
    const QByteArray before = G("; 设置\r\n"
                                "top=1\r\n"
                                "\r\n"
                                "[Save]   \r\n"
                                "  Method = auto  \r\n"
                                "Path\t=\tD:/旧/\r\n") +
                              "junk\xFF\x81 =\x80\r\n"
                              "   \r\n"
                              "[Other]\n"
                              "Path=keep\n"
                              "[save]\r\n"
                              "Mode=second\r\n"
                              "bare key";
    const QByteArray after = SetIniValue(before, U("Save"), U("Path"), U("/home/用户/截屏文件/"));
    const QByteArray expected = G("; 设置\r\n"
                                  "top=1\r\n"
                                  "\r\n"
                                  "[Save]   \r\n"
                                  "  Method = auto  \r\n"
                                  "Path\t=\t/home/用户/截屏文件/\r\n") +
                                "junk\xFF\x81 =\x80\r\n"
                                "   \r\n"
                                "[Other]\n"
                                "Path=keep\n"
                                "[save]\r\n"
                                "Mode=second\r\n"
                                "bare key";
    EXPECT_EQ(after, expected);

    // Only the first [Save] counts: a key found only in the second one is missing, and is
    // added to the first after its last entry, before the blank line.
    EXPECT_FALSE(FindIniValue(before, U("Save"), U("Mode")).has_value());
    const QByteArray added = SetIniValue(before, U("SAVE"), U("Mode"), U("bmp"));
    EXPECT_EQ(added, before.left(before.indexOf("   \r\n[Other]")) + "Mode=bmp\r\n" +
                         before.mid(before.indexOf("   \r\n[Other]")));

    EXPECT_EQ(FindIniValue(before, U("save"), U("method")), U("auto"));
    EXPECT_EQ(FindIniValue(before, U("Other"), U("Path")), U("keep"));
    EXPECT_EQ(FindIniValue(before, U("Other"), U("Method")), std::nullopt);
    EXPECT_EQ(FindIniValue(before, U(""), U("top")), std::nullopt) << "lines before any section";
    EXPECT_EQ(FindIniValue(before, U("save"), U("; 设置")), std::nullopt);
    EXPECT_EQ(FindIniValue(before, U("save"), U("bare key")), std::nullopt);
    EXPECT_EQ(FindIniValue(before, U(" Save "), U(" Method ")), U("auto")) << "names are trimmed";

    // A key without "=" has an empty value and gets one written after it.
    const QByteArray bare = "[S]\nflag  \nnext=1\n";
    EXPECT_EQ(FindIniValue(bare, U("s"), U("flag")), QString());
    EXPECT_EQ(SetIniValue(bare, U("s"), U("flag"), U("on")), "[S]\nflag=on\nnext=1\n");
}

TEST(IniContent, NewSectionsAndKeysFollowTheFilesLineEnds) {
    struct Case {
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"", "[Save]\r\nMode=jpg\r\n"},
        {"[A]\nx=1\n", "[A]\nx=1\n[Save]\nMode=jpg\n"},
        {"[A]\nx=1", "[A]\nx=1\n[Save]\nMode=jpg\n"},
        {"[Save]", "[Save]\r\nMode=jpg\r\n"},
        {"[Save]\nA=1", "[Save]\nA=1\nMode=jpg\n"},
        {"[Save]\r\nA=1\r\n\r\n[B]\r\n", "[Save]\r\nA=1\r\nMode=jpg\r\n\r\n[B]\r\n"},
        {"[Save]\r\nMode=bmp", "[Save]\r\nMode=jpg"},
        {"[Save]\r\nMode=  bmp   \r\n", "[Save]\r\nMode=  jpg\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetIniValue(c.before, U("Save"), U("Mode"), U(" jpg\t")), c.after) << c.before.toStdString();
        EXPECT_EQ(FindIniValue(c.after, U("save"), U("mode")), U("jpg"));
    }
}

TEST(IniContent, GbkSecondBytesThatLookLikeAsciiAreNoSyntax) {
    // Characters whose second GBK byte is "\", "[", "]", "|", "A" and "a".
    const QString backslash = GbkChar(0xB0, 0x5C);
    const QString open = GbkChar(0xB0, 0x5B);
    const QString close = GbkChar(0xB0, 0x5D);
    const QString bar = GbkChar(0xB0, 0x7C);
    const QString upperA = GbkChar(0xB0, 0x41);
    const QString lowerA = GbkChar(0xB0, 0x61);

    // In values: kept whole, also at the end of the value.
    const QString path = "/home/" + backslash + open + close + bar + "/" + backslash;
    QByteArray content = SetIniValue({}, U("Save"), U("Path"), path);
    EXPECT_TRUE(content.contains("Path=/home/\xB0\x5C\xB0\x5B\xB0\x5D\xB0\x7C/\xB0\x5C\r\n"));
    EXPECT_EQ(FindIniValue(content, U("save"), U("path")), path);

    // In a section name: "[x]" ends at the real "]", not at a second byte.
    const QString section = close + U("段") + close;
    content = SetIniValue(content, section, U("Mode"), U("bmp"));
    EXPECT_EQ(FindIniValue(content, section, U("mode")), U("bmp"));
    EXPECT_EQ(FindIniValue(content, close, U("mode")), std::nullopt);

    // A line starting with a character whose second byte is "[" is an entry, not a section.
    content = SetIniValue(content, U("Save"), open + U("键"), U("1"));
    EXPECT_EQ(FindIniValue(content, U("Save"), open + U("键")), U("1"));
    EXPECT_EQ(FindIniValue(content, U("Save"), U("Path")), path);

    // Names differing only in a second byte "A" / "a" are different names: case is folded
    // on the decoded text, never on the bytes.
    content = SetIniValue(content, U("Save"), upperA, U("upper"));
    content = SetIniValue(content, U("Save"), lowerA, U("lower"));
    EXPECT_EQ(FindIniValue(content, U("Save"), upperA), U("upper"));
    EXPECT_EQ(FindIniValue(content, U("Save"), lowerA), U("lower"));
    content = SetIniValue(content, upperA, U("k"), U("1"));
    EXPECT_EQ(FindIniValue(content, lowerA, U("k")), std::nullopt);
}

TEST(IniContent, EntriesThatCannotBeStoredLeaveTheContentAlone) {
    const QByteArray content = "[Save]\r\nPath=old\r\n";
    struct Case {
        QString section, key, value;
    };
    const Case cases[] = {
        {U("Save"), U("Path"), U("a\nb")},
        {U("Save"), U("Path"), U("a\rb")},
        {U("Save"), U("Path"), U("表情😀")},
        {U("Save"), U("a=b"), U("x")},
        {U("Save"), U("  "), U("x")},
        {U("Save"), U("[k]"), U("x")},
        {U("Sa\nve"), U("Path"), U("x")},
        {U("Save"), U("Path\r"), U("x")},  // even where trimming would drop it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetIniValue(content, c.section, c.key, c.value), content)
            << c.section.toStdString() << "/" << c.key.toStdString() << "=" << c.value.toStdString();
    }
}

TEST_F(IniFile, WriteRefusesWithoutTouchingTheFile) {
    WriteBytes(saveIni, "[Save]\r\nPath=old\r\n");
    EXPECT_FALSE(WriteIniValue(saveIni, U("Save"), U("Path"), U("a\nMethod=auto")));
    EXPECT_FALSE(WriteIniValue(saveIni, U("Save"), U("Path"), U("😀")));
    EXPECT_EQ(ReadBytes(saveIni), "[Save]\r\nPath=old\r\n");

    EXPECT_FALSE(WriteIniValue(scratch.path(), U("Save"), U("Path"), U("x"))) << "a folder";
    EXPECT_FALSE(WriteIniValue(scratch.file("missing/config.ini"), U("Save"), U("Path"), U("x")));

    if (::geteuid() != 0) {  // root reads everything
        ::chmod(QFile::encodeName(saveIni).constData(), 0200);
        EXPECT_FALSE(WriteIniValue(saveIni, U("Save"), U("Method"), U("auto")))
            << "a file that cannot be read must not be replaced by one holding only the new key";
        ::chmod(QFile::encodeName(saveIni).constData(), 0600);
        EXPECT_EQ(ReadBytes(saveIni), "[Save]\r\nPath=old\r\n");
    }
}

// A write that cannot complete (the disk fills up) leaves the old content whole: the new one is
// written beside it and takes its place only when complete.
TEST_F(IniFile, AFailedWriteLeavesTheOldContentWhole) {
    const QByteArray old = "[Save]\r\nPath=" + QByteArray(300, 'o') + "\r\nMode=jpg\r\n";
    WriteBytes(saveIni, old);
    {
        const FileSizeLimit limit(100);  // the old file is larger: the new one cannot be written
        EXPECT_FALSE(WriteIniValue(saveIni, U("Save"), U("Path"), QString(400, QChar('n'))));
    }
    EXPECT_EQ(ReadBytes(saveIni), old);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("config.ini")})
        << "no temporary file left behind";
}

// A new INI file gets its mode from the mask the program started with, whatever the umask is
// at the moment it is written (the sound library's thread changes it for a moment).
TEST_F(IniFile, ANewFileTakesTheModeOfTheStartUpMask) {
    const mode_t started = CreationMask();
    const mode_t moment = ::umask(077);
    ASSERT_TRUE(WriteIniValue(saveIni, U("Save"), U("Path"), U("x")));
    ::umask(moment);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(saveIni).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~started);
}

TEST_F(IniFile, WriteReplacesTheFileWholeAndKeepsItsModeAndLinks) {
    WriteBytes(saveIni, "[Save]\r\nPath=old\r\n");
    ::chmod(QFile::encodeName(saveIni).constData(), 0640);
    ASSERT_TRUE(WriteIniValue(saveIni, U("Save"), U("Path"), U("new")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(saveIni).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("config.ini")})
        << "no temporary file left behind";

    const QString link = scratch.file("link.ini");
    ASSERT_TRUE(QFile::link(saveIni, link));
    ASSERT_TRUE(WriteIniValue(link, U("Save"), U("Mode"), U("bmp")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Mode")), U("bmp"));
    EXPECT_EQ(ReadIniValue(saveIni, U("Save"), U("Path")), U("new"));
}
