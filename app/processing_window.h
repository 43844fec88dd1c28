#pragma once
// The notice shown while a finished recording is written out: a small window without a caption
// text and one label.
#include <QWidget>

class QLabel;

class ProcessingWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProcessingWindow(QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* label_ = nullptr;
};
