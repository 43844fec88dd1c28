// text_on_screen PICTURE X Y WIDTH HEIGHT PIXELS TEXT: whether TEXT, drawn in the programs' font
// at PIXELS pixels, shows inside the rectangle of the screen picture (exit 0) or not (exit 1).
// Compares where the ink is, not its colour, so that dark text on any light background is found;
// a quarter of the text's ink pixels may differ (antialiased edges over a gradient). Other texts
// differ in most of them.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool Ink(QRgb c) { return qGray(c) < 128; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: text_on_screen PICTURE X Y WIDTH HEIGHT PIXELS TEXT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage screen = QImage(QString::fromLocal8Bit(argv[1]))
                              .copy(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]))
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.isNull()) return 2;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(std::atoi(argv[6]));
    const QString text = QString::fromUtf8(argv[7]);
    const QFontMetrics metrics(font);
    QImage drawn(metrics.horizontalAdvance(text) + 2, metrics.height() + 2, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(1, 1 + metrics.ascent(), text);
    }
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) inked += Ink(drawn.pixel(x, y));
    }
    // The best place: the fewest pixels where one picture has ink and the other none.
    int best = inked;
    for (int top = 0; top + drawn.height() <= screen.height(); ++top) {
        for (int left = 0; left + drawn.width() <= screen.width(); ++left) {
            int wrong = 0;
            for (int y = 0; y < drawn.height() && wrong < best; ++y) {
                for (int x = 0; x < drawn.width(); ++x) wrong += Ink(drawn.pixel(x, y)) != Ink(screen.pixel(left + x, top + y));
            }
            best = std::min(best, wrong);
        }
    }
    std::printf("%d of %d inked pixels differ at best\n", best, inked);
    return best * 4 <= inked ? 0 : 1;
}
