/*
 * Builds each embedded skin from four base colours. MakeSkin derives darker, lighter and mixed
 * shades, fills the normal and disabled palette colours, and fills in a style sheet. EmbeddedSkin
 * serializes the result for a 1-based skin number. SkinEngineImage gives the bytes lying between
 * two symbols defined outside this file.
 */
#include "skin/embedded_skins.h"

#include <QColor>
#include <array>

#include "skin/skin_format.h"

// The image runs from the begin symbol up to, but not including, the end symbol; its size is their
// difference.
extern "C" const std::uint8_t vexcap_skin_engine_begin[];
extern "C" const std::uint8_t vexcap_skin_engine_end[];

ByteView SkinEngineImage() {
    return {vexcap_skin_engine_begin, static_cast<std::size_t>(vexcap_skin_engine_end - vexcap_skin_engine_begin)};
}

namespace {

// Each skin is drawn from four colours: window, button face, highlight and text.
struct SkinColours {
    // Each value is a QRgb in 0xAARRGGBB form, fully opaque in the table below.
    QRgb window, button, highlight, text;
};

// Skin number n is entry n - 1, so the order of rows fixes each skin's number.
constexpr std::array<SkinColours, kEmbeddedSkinCount> kSkins = {{
    {0xffeef2f7, 0xfff6f8fb, 0xff3a78c3, 0xff1d2530},  // 1 morning blue
    {0xffeaf4ec, 0xfff4faf5, 0xff3c9a5f, 0xff1b2a20},  // 2 meadow
    {0xfff6efe6, 0xfffbf7f1, 0xffc7782c, 0xff2e2418},  // 3 sand
    {0xfff4eaf1, 0xfffaf4f8, 0xffb24a8e, 0xff2c1a27},  // 4 plum
    {0xffe9eef0, 0xfff3f6f7, 0xff4d8a9c, 0xff1c2629},  // 5 slate
    {0xfff1f1f1, 0xfffafafa, 0xff606060, 0xff202020},  // 6 silver
    {0xffe8ecf8, 0xfff2f4fc, 0xff5560c9, 0xff1c1f33},  // 7 indigo
    {0xfff7ecec, 0xfffcf5f5, 0xffc0443f, 0xff301a19},  // 8 brick
    {0xffe4eef8, 0xfff1f6fc, 0xff2f80d0, 0xff15263a},  // 9 lake blue
    {0xffeef5e6, 0xfff7fbf2, 0xff6c9a2e, 0xff222c16},  // 10 leaf
    {0xfff8f3e2, 0xfffcf9ef, 0xffb8941d, 0xff2d2610},  // 11 wheat
    {0xffe6f4f4, 0xfff2fafa, 0xff1f9a9a, 0xff122a2a},  // 12 teal
    {0xfff1ebf7, 0xfff8f4fb, 0xff7a4fc0, 0xff231a31},  // 13 lavender
    {0xfff9ece4, 0xfffdf5f0, 0xffd8643a, 0xff33201a},  // 14 coral
    {0xffebebe6, 0xfff5f5f1, 0xff8a8a5a, 0xff26261c},  // 15 stone
    {0xffe3e8ee, 0xffeef2f6, 0xff44607e, 0xff18202a},  // 16 steel
    {0xfff5e9ee, 0xfffbf3f6, 0xffd04f7f, 0xff321a24},  // 17 rose
    {0xffe7f2ee, 0xfff3f9f6, 0xff2f8f6c, 0xff15291f},  // 18 jade
    {0xfff3efe9, 0xfff9f7f3, 0xff8c6a45, 0xff2a2219},  // 19 walnut
    {0xffe6ebf3, 0xfff2f5f9, 0xff3d63a8, 0xff161f30},  // 20 navy
    {0xfff2f2e8, 0xfff9f9f2, 0xff9a9a2a, 0xff2a2a14},  // 21 olive
    {0xffeaf0f6, 0xfff4f7fa, 0xff5a8cc8, 0xff1a2433},  // 22 sky
    {0xfff4ede9, 0xfffaf6f3, 0xffa35b3f, 0xff2c1f19},  // 23 terracotta
    {0xffedeaf3, 0xfff6f4f9, 0xff5c4a8a, 0xff1f1a2c},  // 24 dusk
    {0xffe9f3f7, 0xfff4f9fb, 0xff2a8fbf, 0xff142731},  // 25 ocean
    {0xfff6f0e9, 0xfffbf8f3, 0xffc08a3a, 0xff2f2617},  // 26 amber
    {0xffeff1ea, 0xfff7f8f3, 0xff6f8a4a, 0xff222a18},  // 27 moss
    {0xfff4eef0, 0xfffaf6f7, 0xff9c5a6e, 0xff2a1d22},  // 28 mauve
    {0xffe8e8ee, 0xfff3f3f7, 0xff52527a, 0xff1b1b27},  // 29 graphite
    {0xfff0f6f0, 0xfff7fbf7, 0xff4aa04a, 0xff1a2c1a},  // 30 mint
    {0xfff7f1ea, 0xfffcf8f4, 0xffdd8a33, 0xff332514},  // 31 tangerine
    {0xffecf0f4, 0xfff5f7f9, 0xff6b7f95, 0xff1e242b},  // 32 fog
    {0xfff1ecf4, 0xfff8f5fa, 0xff8e5bb5, 0xff261c2e},  // 33 iris
}};

// Gives "#rrggbb"; the alpha is dropped, as the style sheet needs no alpha.
QString Hex(QColor c) { return c.name(QColor::HexRgb); }

// `a` moved `part` of the way towards `b`.
QColor Mix(QColor a, QColor b, double part) {
    // Linear blend, channel by channel: part 0 gives `a`, 1 gives `b`. Example: red 1.0 towards
    // 0.0 at 0.5 gives 0.5. The result is opaque.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * part), float(a.greenF() + (b.greenF() - a.greenF()) * part),
                            float(a.blueF() + (b.blueF() - a.blueF()) * part));
}

SkinData MakeSkin(const SkinColours& s) {
    const QColor window = QColor::fromRgb(s.window), button = QColor::fromRgb(s.button);
    const QColor highlight = QColor::fromRgb(s.highlight);
    // darker(135) divides the brightness by 1.35; lighter(104) raises it by 4 percent.
    const QColor dark = window.darker(135), light = button.lighter(104);
    // Disabled controls: their texts half-way to the window colour, their fields the window's.
    const QColor faded = Mix(QColor::fromRgb(s.text), window, 0.5);
    SkinData skin;
    // Base and HighlightedText are fixed white whatever the skin; Mid and Dark are shades derived
    // from the window colour.
    skin.colours = {
        {QPalette::Window, s.window},           {QPalette::WindowText, s.text},
        {QPalette::Base, 0xffffffff},           {QPalette::AlternateBase, s.button},
        {QPalette::Text, s.text},               {QPalette::Button, s.button},
        {QPalette::ButtonText, s.text},         {QPalette::Highlight, s.highlight},
        {QPalette::HighlightedText, 0xffffffff}, {QPalette::ToolTipBase, s.button},
        {QPalette::ToolTipText, s.text},        {QPalette::Mid, dark.rgba()},
        {QPalette::Dark, dark.darker(120).rgba()}, {QPalette::Light, light.rgba()},
    };
    // Only these roles change when disabled; the others keep their normal colours.
    skin.disabledColours = {
        {QPalette::WindowText, faded.rgba()}, {QPalette::Text, faded.rgba()},
        {QPalette::ButtonText, faded.rgba()}, {QPalette::Base, s.window},
        {QPalette::Highlight, Mix(highlight, window, 0.5).rgba()}, {QPalette::Mid, Mix(dark, window, 0.5).rgba()},
    };
    // Placeholders: %1 light, %2 window, %3 dark, %4 highlight, %5 and %6 lighter highlights, %7
    // button, %8 darker highlight, %9 dark half-way to the window. The multi-argument arg() fills
    // %1 to %9 in one pass, so a substituted value is never read as a placeholder.
    skin.styleSheet = QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
        " border: none; border-bottom: 1px solid %3; spacing: 2px; }\n"
        "QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px; }\n"
        "QToolButton:hover { border-color: %4; background: %5; }\n"
        "QToolButton:pressed { background: %6; }\n"
        "QMenuBar { background: %2; border-bottom: 1px solid %3; }\n"
        "QMenuBar::item:selected, QMenu::item:selected { background: %4; color: white; }\n"
        "QPushButton { border: 1px solid %3; border-radius: 3px; padding: 2px 8px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %7); }\n"
        "QPushButton:hover { border-color: %4; }\n"
        "QPushButton:pressed { background: %6; }\n"
        "QPushButton:disabled { background: %2; border-color: %9; }\n"
        "QGroupBox { border: 1px solid %3; border-radius: 4px; margin-top: 7px; }\n"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; color: %8; }\n")
        .arg(Hex(light), Hex(window), Hex(dark), Hex(highlight), Hex(highlight.lighter(185)),
             Hex(highlight.lighter(160)), Hex(button), Hex(highlight.darker(130)), Hex(Mix(dark, window, 0.5)));
    return skin;
}

}  // namespace

ByteBlock EmbeddedSkin(int number) {
    // Numbers outside 1 to kEmbeddedSkinCount give an empty block rather than reading past the
    // table.
    if (number < 1 || number > kEmbeddedSkinCount) return {};
    return SerializeSkin(MakeSkin(kSkins[static_cast<std::size_t>(number - 1)]));
}
