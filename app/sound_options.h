#pragma once
// The sound format kept across starts in "配置.ini" (section "config"), and the sound settings
// window that changes it.
#include <QDialog>
#include <QString>
#include <functional>

#include "platform/sound.h"

class QComboBox;

inline const QString kSoundOptionsSection = QStringLiteral("config");
inline const QString kChannelsKey = QStringLiteral("线路数");
inline const QString kSampleRateKey = QStringLiteral("采样率");
inline const QString kSampleSizeKey = QStringLiteral("采样大小");

QString SoundOptionsPath(const QString& programFolder);  // programFolder + "/配置.ini"

// The three values as the file holds them (0 for a missing or non-numeric value).
SoundFormat ReadSoundOptions(const QString& path);
// Writes the three keys, always together and in this order.
void WriteSoundOptions(const QString& path, const SoundFormat& format);

// The start-up step. An existing file is applied to the recorder; a missing one is written from
// the recorder's format. A file whose three values are all 0 is deleted, the user is told, and
// `rerunStartup` runs the whole start-up again; the result is then true and the caller stops its
// own run. When such a file cannot be deleted, the step goes on with the recorder's own format
// instead of starting over and over.
bool ApplySoundOptionsAtStartup(SoundRecorder& recorder, const QString& path,
                                const std::function<void()>& rerunStartup, QWidget* messageParent = nullptr);

// "录音设置": three combo boxes whose item values are the format's numbers.
class SoundSettingsWindow : public QDialog {
    Q_OBJECT
public:
    SoundSettingsWindow(SoundRecorder& recorder, const QString& optionsPath, QWidget* owner);

    QComboBox* channelsCombo() const { return channelsCombo_; }
    QComboBox* sampleRateCombo() const { return sampleRateCombo_; }
    QComboBox* sampleSizeCombo() const { return sampleSizeCombo_; }

    void OnSoundSettingsCreated();
    void OnSoundSettingsClosing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;  // Escape closes through here too

private:
    SoundRecorder& recorder_;
    QString optionsPath_;
    QComboBox* channelsCombo_;
    QComboBox* sampleRateCombo_;
    QComboBox* sampleSizeCombo_;
    bool closed_ = false;
};

// The menu command "录音选项": refused while the options window is open.
void OpenSoundSettings(SoundRecorder& recorder, const QString& optionsPath, QWidget* owner);
