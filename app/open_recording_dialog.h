#pragma once
// The open-file dialog in which the user picks a recording to play. It has no title of its own;
// its folder is set before every showing.
#include <QFileDialog>
#include <QString>

// The dialog's filter: a description and a pattern, separated by "|".
inline const QString kRecordingFilter = QStringLiteral("录象文件(*.exe)|*.exe");

class OpenRecordingDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenRecordingDialog(QWidget* parent);

    // Shows the dialog modal, opened in `initialFolder`; the chosen file's full name, empty when
    // the user cancelled.
    QString choose(const QString& initialFolder);
};
