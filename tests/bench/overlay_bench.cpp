// How fast the region overlay follows the mouse: per move, the time until the outline is on the
// screen (the move handled, every paint done and flushed, and the X server past it) and the CPU
// time the program spends on it, while hovering and while dragging. The former handler, which
// recomposed and repainted the whole screen on every move, runs in the same program as the
// reference, so that the ratios come from one run on one machine state.
//   source scripts/session.sh; start_display 3840x2160; build/bench/overlay_bench [moves]
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "app/screen_capture.h"
#include "platform/canvas.h"
#include "platform/screen.h"

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits until the X server has carried out everything sent so far.
void RoundTrip() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct Figures {
    double meanMs = 0, worstMs = 0, cpuMs = 0;
};

// Runs `move` for each point and measures until the screen shows its result.
Figures Measure(const std::vector<QPoint>& points, const std::function<void(QPoint)>& move) {
    std::vector<double> latency;
    double cpu = 0;
    for (const QPoint& p : points) {
        const double t0 = WallMs();
        const double c0 = ThreadCpuMs();
        move(p);
        QCoreApplication::sendPostedEvents();  // paints that the move left for later
        RoundTrip();
        cpu += ThreadCpuMs() - c0;
        latency.push_back(WallMs() - t0);
    }
    Figures f;
    for (double l : latency) f.meanMs += l;
    f.meanMs /= double(latency.size());
    f.worstMs = *std::max_element(latency.begin(), latency.end());
    f.cpuMs = cpu / double(points.size());
    return f;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(p), target->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void Print(const char* what, const Figures& now, const Figures& before) {
    std::printf("%-34s outline %7.2f ms mean %7.2f ms worst %7.3f ms CPU | whole screen %7.2f / %7.2f / %7.3f | "
                "latency x%.1f, CPU x%.1f\n",
                what, now.meanMs, now.worstMs, now.cpuMs, before.meanMs, before.worstMs, before.cpuMs,
                before.meanMs / now.meanMs, before.cpuMs / std::max(now.cpuMs, 1e-3));
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    if (width <= 0) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }

    QWidget mainWindow;
    Canvas shot(&mainWindow);
    QScrollBar horizontal(Qt::Horizontal, &mainWindow);
    QScrollBar vertical(Qt::Vertical, &mainWindow);
    ShotView view;
    view.mainWindow = &mainWindow;
    view.shotCanvas = &shot;
    view.horizontalBar = &horizontal;
    view.verticalBar = &vertical;
    ScreenCapture capture(view);
    capture.BeginRegionCapture();
    CaptureOverlay* overlay = capture.overlay();
    OverlayCanvas* canvas = overlay->canvas();
    const QImage frozen = canvas->image().copy();
    const double shownBy = WallMs() + 5000;
    while (!overlay->windowHandle()->isExposed() && WallMs() < shownBy) QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // A drag from near the top left that sweeps the pointer over most of the screen and back.
    std::vector<QPoint> path;
    for (int i = 0; i < moves; ++i) {
        const double t = double(i) / (moves - 1);
        const double along = t < 0.5 ? 2 * t : 2 - 2 * t;
        path.emplace_back(100 + int(along * (width - 300)), 100 + int(along * (height - 300)) + (i % 7));
    }

    // The handler as it is.
    const Figures hover = Measure(path, [&](QPoint p) { SendMouse(canvas, QEvent::MouseMove, p, Qt::NoButton); });
    SendMouse(canvas, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    const Figures drag = Measure(path, [&](QPoint p) { SendMouse(canvas, QEvent::MouseMove, p, Qt::LeftButton); });

    // The former handler: the whole frozen screen composed again and repainted at once on every
    // move, then the outline drawn and painted with the next paint.
    const QPoint start(100, 100);
    auto former = [&](QPoint p, bool dragging) {
        canvas->setBackgroundImage(frozen);
        overlay->repaint();
        if (!dragging) return;
        canvas->drawRectangle(start.x(), start.y(), p.x(), p.y());
        canvas->update(QRect(start, p).normalized().adjusted(-4, -4, 4, 4));
    };
    const Figures hoverBefore = Measure(path, [&](QPoint p) { former(p, false); });
    const Figures dragBefore = Measure(path, [&](QPoint p) { former(p, true); });

    std::printf("%dx%d, %d moves per run\n", width, height, moves);
    Print("hover (no button)", hover, hoverBefore);
    Print("drag (left button held)", drag, dragBefore);
    SendMouse(canvas, QEvent::MouseButtonRelease, {300, 300}, Qt::NoButton);
    return 0;
}
