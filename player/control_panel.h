#pragma once
// The floating control panel (221 x 79): a title strip to drag it by, a close button, the file
// name, the total and current time and a progress bar, over a bevelled body.
#include <QPoint>
#include <QWidget>

#include "player/panel_close_button.h"
#include "player/panel_label.h"
#include "player/playback_progress_bar.h"

class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent);

    PanelLabel& body() { return *body_; }
    PanelLabel& titleStrip() { return *titleStrip_; }
    PanelLabel& titleEnd() { return *titleEnd_; }
    PanelLabel& fileNameLabel() { return *fileNameLabel_; }
    PanelLabel& totalTimeLabel() { return *totalTimeLabel_; }
    PanelLabel& currentTimeCaption() { return *currentTimeCaption_; }
    PanelLabel& currentTimeLabel() { return *currentTimeLabel_; }
    PanelCloseButton& closeButton() { return *closeButton_; }
    PlaybackProgressBar& progressBar() { return *progressBar_; }

signals:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press on the title strip starts a drag: the panel follows the mouse, inside its parent,
    // until the button is released. Playback goes on meanwhile.
    void onTitleStripPressed(QPoint globalPos);
    void followDrag(QPoint globalPos);

    PanelLabel* body_;
    PanelLabel* titleStrip_;
    PanelLabel* titleEnd_;
    PanelCloseButton* closeButton_;
    PanelLabel* fileNameLabel_;
    PanelLabel* totalTimeLabel_;
    PanelLabel* currentTimeCaption_;
    PanelLabel* currentTimeLabel_;
    PlaybackProgressBar* progressBar_;
    bool dragging_ = false;
    QPoint dragOffset_;  // pointer position minus the panel's place at the press
};
