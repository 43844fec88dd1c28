#pragma once
// The "关于" window: how to record and the hotkeys, on a fixed-size dialog.
#include <QDialog>

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};
