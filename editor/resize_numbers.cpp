/*
 * Converts between box texts and numbers for the resize dialog, sending each driven size through
 * one rounding step that refuses non-finite results.
 */
#include "editor/resize_numbers.h"

#include <cmath>

#include "platform/text.h"

namespace {

std::optional<QString> WholeText(double value) {
    // Rounding to 0 places gives whole pixels, so 599.99998 becomes 600. A zero ratio makes the
    // quotient infinite, and then nothing is returned.
    const double rounded = RoundNumber(value, 0);
    if (!std::isfinite(rounded)) return std::nullopt;
    return ToText(rounded);
}

}  // namespace

float AspectRatioFrom(const QString& widthText, const QString& heightText) {
    return float(TextToNumber(widthText) / TextToNumber(heightText));
}

QString AspectRatioText(float ratio) { return FormatNumber(double(ratio), 3); }

std::optional<QString> HeightTextFor(const QString& widthText, float ratio) {
    return WholeText(TextToNumber(widthText) / double(ratio));
}

std::optional<QString> WidthTextFor(const QString& heightText, float ratio) {
    return WholeText(TextToNumber(heightText) * double(ratio));
}

int PixelsFromText(const QString& text) { return TextToInt(text); }

bool IsAcceptedResize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxResizeSide && height <= kMaxResizeSide;
}
