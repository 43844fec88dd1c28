// The skin engine, built as a shared library that the recorder writes beside itself as
// "SkinH_EL.dll" and loads from there. One call hands it a skin from memory; it skins every
// window of the program, present and future.
#include <QApplication>

#include "skin/skin_format.h"
#include "skin/skin_style.h"

extern "C" __attribute__((visibility("default"))) int SkinH_AttachRes(const unsigned char* data, int length,
                                                                      const char* password, int hue,
                                                                      int saturation, int brightness) {
    (void)password;  // skins of this format are not encrypted
    if (!qApp || !data || length <= 0) return 0;
    const auto parsed = ParseSkin(ByteView(data, static_cast<std::size_t>(length)));
    if (!parsed) return 0;
    const SkinData skin = AdjustSkin(*parsed, hue, saturation, brightness);
    QApplication::setStyle(new SkinStyle);  // owned by the application
    QApplication::setPalette(SkinPalette(skin, QApplication::palette()));
    qApp->setStyleSheet(skin.styleSheet);
    return 1;
}
