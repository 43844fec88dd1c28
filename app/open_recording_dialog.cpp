#include "app/open_recording_dialog.h"

#include "app/picture_saving.h"

OpenRecordingDialog::OpenRecordingDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenRecordingDialog"));
    // Qt's own dialog, like the program's save dialog, so that it behaves alike on every desktop.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);  // the description as it is written
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(DialogNameFilters(kRecordingFilter));
    setDefaultSuffix(QStringLiteral("exe"));
}

QString OpenRecordingDialog::choose(const QString& initialFolder) {
    setDirectory(initialFolder);
    if (exec() != QDialog::Accepted) return {};
    return selectedFiles().value(0);
}
