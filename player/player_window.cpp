#include "player/player_window.h"

#include <QCloseEvent>
#include <QScreen>

#include "player/player_globals.h"
#include "player/player_layout.h"

PlayerWindow::PlayerWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // The place of the normal (not maximised) state.
    setGeometry(50, 50, 377, 278);

    canvas_ = new PlayerCanvas(this);
    canvas_->setGeometry(168, 130, 64, 40);
    panel_ = new ControlPanel(this);
    panel_->move(96, 88);
    connect(panel_, &ControlPanel::closeClicked, this, [] { Player().closeRequested = 1; });
}

QSize PlayerWindow::expectedSize() const {
    const QScreen* screen = this->screen();
    if (!(windowState() & Qt::WindowMaximized) || screen == nullptr) return size();
    return screen->availableGeometry().size();
}

void PlayerWindow::centreCanvas(QSize windowSize) {
    canvas_->move(CentredCanvasPosition(windowSize, canvas_->size()));
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    onPlayerResized();
}

void PlayerWindow::onPlayerResized() {
    panel_->move(DockedPanelPosition(size(), panel_->size()));
    // The size the window manager gave us is the truth, whatever was expected before.
    centreCanvas(size());
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
    // Closed by the system (Alt+F4, the window manager): end as the close button does, at the
    // playback's next wait.
    Player().closeRequested = 1;
    event->accept();
}
