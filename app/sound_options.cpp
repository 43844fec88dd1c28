/*
 * Keeps the sound recorder's format (channels, samples per second, bits per sample) in an ini file
 * and offers a dialog to change it. At start-up the stored format goes to the recorder, or the
 * recorder's own is written out; an all-zero file is deleted and start-up run again. The dialog
 * shows the recorder's values and on closing sets and stores the choice.
 */
#include "app/sound_options.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/windows.h"

QString SoundOptionsPath(const QString& programFolder) { return programFolder + QStringLiteral("/配置.ini"); }

// Each value goes through TextToInt unchecked; the caller treats all three being zero as a broken
// file.
SoundFormat ReadSoundOptions(const QString& path) {
    SoundFormat format;
    format.channels = TextToInt(ReadIniValue(path, kSoundOptionsSection, kChannelsKey));
    format.samplesPerSecond = TextToInt(ReadIniValue(path, kSoundOptionsSection, kSampleRateKey));
    format.bitsPerSample = TextToInt(ReadIniValue(path, kSoundOptionsSection, kSampleSizeKey));
    return format;
}

void WriteSoundOptions(const QString& path, const SoundFormat& format) {
    WriteIniValue(path, kSoundOptionsSection, kChannelsKey, ToText(static_cast<long long>(format.channels)));
    WriteIniValue(path, kSoundOptionsSection, kSampleRateKey,
                  ToText(static_cast<long long>(format.samplesPerSecond)));
    WriteIniValue(path, kSoundOptionsSection, kSampleSizeKey,
                  ToText(static_cast<long long>(format.bitsPerSample)));
}

bool ApplySoundOptionsAtStartup(SoundRecorder& recorder, const QString& path,
                                const std::function<void()>& rerunStartup, QWidget* messageParent) {
    if (FileExists(path)) {
        const SoundFormat stored = ReadSoundOptions(path);
        // Only the all-zero case is broken: a file with channels 2 and rate 0 is still handed to
        // the recorder.
        const bool allZero = stored.channels == 0 && stored.samplesPerSecond == 0 && stored.bitsPerSample == 0;
        if (!allZero) {
            recorder.setFormat(stored);  // a refusal is not reported at start-up
            return false;
        }
        RemoveFile(path);
        ShowMessage(QStringLiteral("配置文件不正确，按 “确定”按钮初始化配置文件！"), kMessagePlain, {},
                    messageParent);
        // Start-up is run again only when the delete took effect; true then tells the caller that
        // rerunStartup has already run.
        if (!FileExists(path)) {
            rerunStartup();
            return true;
        }
        // The file could not be deleted: starting over would meet it again.
    }
    // Reached with no file, or with an all-zero file that could not be removed: the recorder's
    // current format is written over it.
    WriteSoundOptions(path, recorder.format());
    return false;
}

namespace {

// One label and combo at row top in the group; each item carries its number as data, and none is
// selected at first.
QComboBox* AddCombo(QWidget* group, const QString& label, int top,
                    std::initializer_list<std::pair<const char*, int>> items) {
    auto* caption = new QLabel(label, group);
    caption->setGeometry(7, top + 1, 60, 20);
    auto* combo = new QComboBox(group);
    combo->setGeometry(66, top, 104, 20);
    for (const auto& [text, value] : items) combo->addItem(QString::fromUtf8(text), value);
    combo->setCurrentIndex(-1);
    return combo;
}

// With no matching item the selection stays as it was, here none; with several matches the last
// one wins.
void SelectValue(QComboBox* combo, int value) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == value) combo->setCurrentIndex(i);
    }
}

// The value of the selected item; a combo without a selection keeps the recorder's value.
int SelectedValue(const QComboBox* combo, int current) {
    // A recorder at 48000 samples per second, which no item lists, shows an empty rate combo and
    // keeps 48000 on closing.
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : current;
}

}  // namespace

SoundSettingsWindow::SoundSettingsWindow(SoundRecorder& recorder, const QString& optionsPath, QWidget* owner)
    : QDialog(owner), recorder_(recorder), optionsPath_(optionsPath) {
    setWindowTitle(QStringLiteral("录音设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    move(50, 50);
    setFixedSize(194, 90);
    auto* group = new QGroupBox(this);
    group->setGeometry(6, 0, 176, 83);
    channelsCombo_ = AddCombo(group, QStringLiteral("线 路 数："), 11, {{"单声道", 1}, {"立体声双声道", 2}});
    sampleRateCombo_ = AddCombo(group, QStringLiteral("采 样 率："), 34,
                                {{"8000HZ", 8000}, {"11025HZ", 11025}, {"22050HZ", 22050}, {"44100HZ", 44100}});
    sampleSizeCombo_ = AddCombo(group, QStringLiteral("采样大小："), 57, {{"8字节", 8}, {"16字节", 16}});
    OnSoundSettingsCreated();
}

void SoundSettingsWindow::OnSoundSettingsCreated() {
    const SoundFormat format = recorder_.format();
    // Channels are matched by position: item 0 is mono and item 1 stereo, in the order AddCombo
    // was given them.
    if (format.channels == 1) channelsCombo_->setCurrentIndex(0);
    if (format.channels == 2) channelsCombo_->setCurrentIndex(1);
    SelectValue(sampleRateCombo_, format.samplesPerSecond);
    SelectValue(sampleSizeCombo_, format.bitsPerSample);
}

void SoundSettingsWindow::OnSoundSettingsClosing() {
    // Closing by the title bar runs closeEvent and then done, so without this guard the format
    // would be set and written twice.
    if (closed_) return;
    closed_ = true;
    const SoundFormat current = recorder_.format();
    SoundFormat chosen;
    chosen.channels = SelectedValue(channelsCombo_, current.channels);
    chosen.samplesPerSecond = SelectedValue(sampleRateCombo_, current.samplesPerSecond);
    chosen.bitsPerSample = SelectedValue(sampleSizeCombo_, current.bitsPerSample);
    if (!recorder_.setFormat(chosen)) {
        ShowMessage(QStringLiteral("未知错误，本次设置无效！"), kMessageError, QStringLiteral("错误"), this);
    }
    // Written even after a refusal; at the next start-up it goes to the recorder again without any
    // report.
    WriteSoundOptions(optionsPath_, chosen);
}

void SoundSettingsWindow::closeEvent(QCloseEvent* event) {
    OnSoundSettingsClosing();
    QDialog::closeEvent(event);
}

void SoundSettingsWindow::done(int result) {
    OnSoundSettingsClosing();
    QDialog::done(result);
}

void OpenSoundSettings(SoundRecorder& recorder, const QString& optionsPath, QWidget* owner) {
    // A nonzero answer means a top-level window matching these two texts exists, and no second
    // settings window is opened.
    if (FindTopWindow(QStringLiteral("(0^_^0)"), QStringLiteral("选项")) != 0) {
        ShowMessage(QStringLiteral("您还没有关闭当前窗口呢"), kMessagePlain, {}, owner);
        return;
    }
    // Modal: exec returns once the window has closed, and the window, its closing work done, ends
    // with this call.
    SoundSettingsWindow window(recorder, optionsPath, owner);
    window.exec();
}
