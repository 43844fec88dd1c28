/*
 * Tests how the recorder's sound format is kept in a GBK-encoded ini file and applied at start-up,
 * and how the settings window shows it and saves it. If no file exists, ApplySoundOptionsAtStartup
 * writes the recorder's own format. If the file's three values are all zero, it deletes the file,
 * shows one message, calls the re-run callback and returns true. A format that is only partly zero
 * is refused by the recorder and left in the file unchanged. The window's three combo boxes carry
 * the numbers as item data, and closing the window writes the choice to both the file and the
 * recorder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>

#include "app/sound_options.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "support/test_util.h"

namespace {

// Reads the whole file and decodes it from GBK, so the UTF-8 key literals the tests search for can
// be found in the returned text.
std::string FileText(const QString& path) {
    const ByteBlock bytes = ReadWholeFile(path);
    return FromGbk(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))).toStdString();
}

}  // namespace

TEST(SoundOptions, FirstStartWritesTheRecordersFormatInKeyOrder) {
    ScratchDir dir;
    const QString path = SoundOptionsPath(dir.path());
    SoundRecorder recorder;
    int reruns = 0;
    // With no file, the callback is never called and the result is false, and the recorder's
    // default {2, 44100, 16} becomes the file's content.
    EXPECT_FALSE(ApplySoundOptionsAtStartup(recorder, path, [&] { ++reruns; }));
    EXPECT_EQ(reruns, 0);
    EXPECT_EQ(ReadSoundOptions(path), (SoundFormat{2, 44100, 16}));
    const std::string text = FileText(path);
    // Each key must be present, and their positions must rise in the order channels, rate, size,
    // so the keys are written in that order.
    const auto channels = text.find("线路数=2"), rate = text.find("采样率=44100"), bits = text.find("采样大小=16");
    ASSERT_NE(channels, std::string::npos) << text;
    ASSERT_NE(rate, std::string::npos) << text;
    ASSERT_NE(bits, std::string::npos) << text;
    EXPECT_LT(channels, rate);
    EXPECT_LT(rate, bits);
}

TEST(SoundOptions, StoredFormatIsAppliedAtStart) {
    ScratchDir dir;
    const QString path = SoundOptionsPath(dir.path());
    WriteSoundOptions(path, {1, 22050, 8});
    SoundRecorder recorder;
    // A stored valid format is applied directly, so any call to the re-run callback fails the
    // test.
    EXPECT_FALSE(ApplySoundOptionsAtStartup(recorder, path, [] { FAIL() << "no re-run expected"; }));
    EXPECT_EQ(recorder.format(), (SoundFormat{1, 22050, 8}));
}

// All three values 0 (written so, or missing, or not numbers): deleted, one message, and the
// start-up runs again, whose own step then writes the file anew.
TEST(SoundOptions, AllZeroFileIsDeletedAndStartUpRunsAgain) {
    for (const char* content : {"[config]\r\n线路数=0\r\n采样率=0\r\n采样大小=0\r\n", "[other]\r\nx=1\r\n",
                                "[config]\r\n线路数=abc\r\n"}) {
        ScratchDir dir;
        const QString path = SoundOptionsPath(dir.path());
        // The contents are UTF-8 in the source, and converting them to GBK gives the file the
        // encoding the program reads.
        const QByteArray gbk = ToGbk(QString::fromUtf8(content));
        ASSERT_TRUE(WriteWholeFile(path, AsBytes(gbk.constData(), std::size_t(gbk.size()))));
        SoundRecorder recorder;
        // Answers the message box with OK and records every message shown, so the test can count
        // them and check their text.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        int reruns = 0;
        const bool rerun = ApplySoundOptionsAtStartup(recorder, path, [&] {
            ++reruns;
            EXPECT_FALSE(FileExists(path));
            // The nested start-up finds no file, writes the recorder's format and returns false
            // without calling its own callback, which keeps reruns at 1.
            EXPECT_FALSE(ApplySoundOptionsAtStartup(recorder, path, [&] { ++reruns; }));
        });
        EXPECT_TRUE(rerun) << content;
        EXPECT_EQ(reruns, 1) << content;
        ASSERT_EQ(answerer.seen.size(), 1u) << content;
        EXPECT_EQ(answerer.seen[0].text, QStringLiteral("配置文件不正确，按 “确定”按钮初始化配置文件！"));
        EXPECT_EQ(ReadSoundOptions(path), recorder.format()) << content;
    }
}

TEST(SoundOptions, PartlyZeroFileIsPassedOnUnchanged) {
    ScratchDir dir;
    const QString path = SoundOptionsPath(dir.path());
    // Only the rate is zero, so the file does not count as all-zero and gets no message or re-run.
    WriteSoundOptions(path, {2, 0, 16});
    SoundRecorder recorder;
    EXPECT_FALSE(ApplySoundOptionsAtStartup(recorder, path, [] { FAIL() << "no re-run expected"; }));
    EXPECT_EQ(recorder.format(), (SoundFormat{2, 44100, 16}));  // refused, not reported
    EXPECT_EQ(ReadSoundOptions(path), (SoundFormat{2, 0, 16}));  // the file is left as it is
}

TEST(SoundSettingsWindow, ShowsTheRecordersFormatAndWritesTheChoiceOnClosing) {
    ScratchDir dir;
    const QString path = SoundOptionsPath(dir.path());
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.setFormat({2, 22050, 16}));
    SoundSettingsWindow window(recorder, path, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("录音设置"));
    EXPECT_EQ(window.channelsCombo()->currentText(), QStringLiteral("立体声双声道"));
    EXPECT_EQ(window.sampleRateCombo()->currentText(), QStringLiteral("22050HZ"));
    EXPECT_EQ(window.sampleSizeCombo()->currentText(), QStringLiteral("16字节"));

    // Indexes 0, 3 and 0 pick the first channel item, 44100 and the first size item, which by the
    // item data checked in the next test is {1, 44100, 8}.
    window.channelsCombo()->setCurrentIndex(0);
    window.sampleRateCombo()->setCurrentIndex(3);
    window.sampleSizeCombo()->setCurrentIndex(0);
    window.close();
    EXPECT_EQ(ReadSoundOptions(path), (SoundFormat{1, 44100, 8}));
    EXPECT_EQ(recorder.format(), (SoundFormat{1, 44100, 8}));
}

TEST(SoundSettingsWindow, ItemsCarryTheirValues) {
    ScratchDir dir;
    SoundRecorder recorder;
    SoundSettingsWindow window(recorder, SoundOptionsPath(dir.path()), nullptr);
    const struct {
        QComboBox* combo;
        std::vector<std::pair<QString, int>> items;
    } combos[] = {
        {window.channelsCombo(), {{"单声道", 1}, {"立体声双声道", 2}}},
        {window.sampleRateCombo(), {{"8000HZ", 8000}, {"11025HZ", 11025}, {"22050HZ", 22050}, {"44100HZ", 44100}}},
        {window.sampleSizeCombo(), {{"8字节", 8}, {"16字节", 16}}},
    };
    for (const auto& c : combos) {
        // Every combo must hold exactly these items in this order; the visible text and the
        // integer item data are compared index by index.
        ASSERT_EQ(c.combo->count(), int(c.items.size()));
        for (int i = 0; i < c.combo->count(); ++i) {
            EXPECT_EQ(c.combo->itemText(i), c.items[std::size_t(i)].first);
            EXPECT_EQ(c.combo->itemData(i).toInt(), c.items[std::size_t(i)].second);
        }
    }
}
