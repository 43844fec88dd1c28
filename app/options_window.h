#pragma once
// The options window: how screenshots are saved ("config.ini"), a hotkey page that only shows
// its controls, and an advanced page with a note. While it is open the desktop finds it by its
// own window class "(0^_^0)" and its title "选项".
#include <QDialog>
#include <QString>
#include <optional>

#include "platform/files.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

inline const QString kOptionsWindowClass = QStringLiteral("(0^_^0)");
inline const QString kOptionsWindowTitle = QStringLiteral("选项");

// Colour values of the folder box: the laid-out value (the box's disabled look) and white.
inline constexpr quint32 kBoxDisabledColour = 0xFF000000u;
inline constexpr quint32 kBoxWhite = 0xFFFFFFu;

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    // Created with its controls as laid out, then filled from "config.ini" in `programFolder`
    // (OnOptionsWindowCreated). It deletes itself when closed.
    explicit OptionsWindow(QWidget* owner, const QString& programFolder = ProgramFolder());

    // Event handlers.
    void OnOptionsWindowCreated();
    void OnManualSaveClicked();
    void OnAutoSaveClicked();
    void OnBmpFormatClicked();
    void OnJpegFormatClicked();
    void BrowseSaveFolder();
    void WriteSaveOptions();
    void CloseOptions();

    QTabWidget* optionsTabs() const { return optionsTabs_; }
    QRadioButton* manualSaveRadio() const { return manualSaveRadio_; }
    QRadioButton* autoSaveRadio() const { return autoSaveRadio_; }
    QLineEdit* saveFolderBox() const { return saveFolderBox_; }
    QPushButton* browseButton() const { return browseButton_; }
    QRadioButton* bmpFormatRadio() const { return bmpFormatRadio_; }
    QRadioButton* jpegFormatRadio() const { return jpegFormatRadio_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QComboBox* hotkeyActionCombo() const { return hotkeyActionCombo_; }
    QComboBox* hotkeyLetterCombo() const { return hotkeyLetterCombo_; }
    QCheckBox* popupAfterHotkeyCheck() const { return popupAfterHotkeyCheck_; }
    quint32 saveFolderBackground() const { return saveFolderBackground_; }

private:
    void createSavePage(QWidget* page);
    void createHotkeyPage(QWidget* page);
    void createAdvancedPage(QWidget* page);
    void setSaveControlsDisabled(bool disabled);
    void setSaveFolderBackground(quint32 colour);

    QString programFolder_;
    QTabWidget* optionsTabs_ = nullptr;
    QRadioButton* manualSaveRadio_ = nullptr;
    QRadioButton* autoSaveRadio_ = nullptr;
    QLineEdit* saveFolderBox_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QRadioButton* bmpFormatRadio_ = nullptr;
    QRadioButton* jpegFormatRadio_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QComboBox* hotkeyActionCombo_ = nullptr;
    QComboBox* hotkeyLetterCombo_ = nullptr;
    QCheckBox* popupAfterHotkeyCheck_ = nullptr;
    quint32 saveFolderBackground_ = kBoxDisabledColour;
};

// Opens the options window of `owner`: modal (returns once it has closed) or modeless, then on
// `page` when one is given. An options window already open is brought forward instead, and
// shows `page`.
void OpenOptionsWindow(QWidget* owner, bool modal, std::optional<int> page,
                       const QString& programFolder = ProgramFolder());
