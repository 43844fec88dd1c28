/*
 * Keeps its own clamped maximum and position and mirrors them into QProgressBar's range and value.
 */
#include "player/playback_progress_bar.h"

#include <algorithm>

PlaybackProgressBar::PlaybackProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, maxPosition_);
    setValue(0);
}

void PlaybackProgressBar::setMaxPosition(int maximum) {
    maxPosition_ = std::max(maximum, 0);
    // A lowered maximum pulls the position down with it.
    position_ = std::min(position_, maxPosition_);
    setRange(0, std::max(maxPosition_, 1));
    setValue(position_);
}

void PlaybackProgressBar::setPosition(int position) {
    position_ = std::clamp(position, 0, maxPosition_);
    setValue(position_);
}
