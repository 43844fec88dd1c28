#pragma once
// The player's only window: frameless, black, maximised, holding the canvas that shows the
// recording and the floating control panel docked at its bottom right.
#include <QWidget>

#include "player/control_panel.h"
#include "player/player_canvas.h"

class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    PlayerWindow();

    PlayerCanvas& canvas() { return *canvas_; }
    ControlPanel& panel() { return *panel_; }

    // The window's size once the maximising asked for has taken effect: the screen's free area.
    // The window manager carries it out some time later and the resize then centres again.
    QSize expectedSize() const;
    // Centres the canvas on a window of that size (negative places cut a larger canvas evenly).
    void centreCanvas(QSize windowSize);

protected:
    void resizeEvent(QResizeEvent* event) override;  // docks the panel again
    void closeEvent(QCloseEvent* event) override;

private:
    void onPlayerResized();
    PlayerCanvas* canvas_;
    ControlPanel* panel_;
};
