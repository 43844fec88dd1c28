#pragma once
// The playback progress bar: a range 0..maxPosition in whole seconds. Values are clamped to
// the range and read back as clamped; a maximum of 0 shows an empty bar (a plain QProgressBar
// would show its busy animation).
#include <QProgressBar>

class PlaybackProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit PlaybackProgressBar(QWidget* parent);

    void setMaxPosition(int maximum);
    int maxPosition() const { return maxPosition_; }
    void setPosition(int position);
    int position() const { return position_; }

private:
    int maxPosition_ = 100;
    int position_ = 0;
};
