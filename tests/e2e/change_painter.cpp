// change_painter W H MS: a window of W x H at the top-left of the screen that paints for MS
// milliseconds what a recorder must follow: small boxes all over it, a line of text scrolling, and
// every so often the whole window in horizontal slices, one after the other, as video players
// paint. Then it stops changing, prints "still" and stays until it is closed.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Painter : public QWidget {
public:
    Painter(int width, int height, int ms) : ms_(ms) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowTitle(QStringLiteral("change_painter"));
        setGeometry(0, 0, width, height);
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        clock_.start();
        timer_.start(3);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (full_) {
            p.fillRect(slice_, QColor::fromHsv((step_ * 7) % 360, 200, 120 + slice_.top() % 100));
            return;
        }
        p.fillRect(box_, QColor::fromHsv((step_ * 37) % 360, 255, 255));
        p.setPen(Qt::white);
        p.drawText(box_.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(step_));
    }

private:
    void step() {
        if (clock_.elapsed() >= ms_) {
            timer_.stop();
            std::printf("still\n");
            std::fflush(stdout);
            return;
        }
        ++step_;
        if (step_ % 40 == 0) {
            // The whole window in 8 slices, each one painted and sent on its own.
            full_ = true;
            const int slice = (height() + 7) / 8;
            for (int top = 0; top < height(); top += slice) {
                slice_ = QRect(0, top, width(), slice);
                repaint(slice_);
            }
            full_ = false;
            return;
        }
        // A box somewhere, from a fixed sequence.
        seed_ = seed_ * 1103515245u + 12345u;
        const int w = 8 + int(seed_ >> 8) % 60;
        const int h = 6 + int(seed_ >> 16) % 30;
        box_ = QRect(int(seed_ >> 4) % std::max(1, width() - w), int(seed_ >> 12) % std::max(1, height() - h), w, h);
        repaint(box_);
    }

    QTimer timer_;
    QElapsedTimer clock_;
    const int ms_;
    int step_ = 0;
    unsigned seed_ = 17;
    bool full_ = false;
    QRect slice_;
    QRect box_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: change_painter W H MS\n");
        return 2;
    }
    Painter painter(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]));
    painter.show();
    return app.exec();
}
