#pragma once
// The numbers behind the resize dialog's boxes: the ratio that links width and height, and the
// text one box gets when the other drives it.
#include <QString>
#include <optional>

// Width text over height text, kept as a 4-byte real as the dialog keeps it.
float AspectRatioFrom(const QString& widthText, const QString& heightText);
QString AspectRatioText(float ratio);  // three decimals: 4/3 gives "1.333"

// The height that a width gives at the ratio, rounded to whole pixels, and the reverse. Nothing
// when the ratio gives no finite number (a ratio of 0, say); the other box then stays as it is.
std::optional<QString> HeightTextFor(const QString& widthText, float ratio);
std::optional<QString> WidthTextFor(const QString& heightText, float ratio);

// A box's number as a size in pixels, truncated toward zero (640.9 gives 640).
int PixelsFromText(const QString& text);

// The sizes a resize accepts: at least one pixel and at most kMaxResizeSide each way.
inline constexpr int kMaxResizeSide = 16384;
bool IsAcceptedResize(int width, int height);
