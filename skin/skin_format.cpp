/*
 * Writes and reads skins in the byte layout the header describes, recolours them in HSV and lays
 * their colours over a palette. SerializeSkin puts both colour lists under one count. ParseSkin
 * sorts the entries back into two lists by their group byte, so where an entry sits in the file
 * does not decide its group.
 */
#include "skin/skin_format.h"

#include <QColor>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint8_t kEveryState = 0, kDisabledOnly = 1;
}

ByteBlock SerializeSkin(const SkinData& skin) {
    ByteBlock out(kSkinMagic, kSkinMagic + 4);
    AppendLE<std::uint16_t>(out, kSkinVersion);
    AppendLE<std::uint16_t>(out, static_cast<std::uint16_t>(skin.colours.size() + skin.disabledColours.size()));
    for (const auto& [list, group] : {std::pair{&skin.colours, kEveryState}, std::pair{&skin.disabledColours, kDisabledOnly}}) {
        for (const auto& [role, argb] : *list) {
            out.push_back(static_cast<std::uint8_t>(role));
            out.push_back(group);
            AppendLE<std::uint32_t>(out, argb);
        }
    }
    const QByteArray sheet = skin.styleSheet.toUtf8();
    // This is a byte count, not a character count: two CJK characters take 6 bytes.
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(sheet.size()));
    AppendBytes(out, AsBytes(sheet.constData(), static_cast<std::size_t>(sheet.size())));
    return out;
}

std::optional<SkinData> ParseSkin(ByteView bytes) {
    constexpr std::size_t kHeader = 8, kColour = 6;
    // Twelve bytes is the smallest skin: the header plus the sheet length, with no colours and an
    // empty sheet. The size test runs first, so memcmp never reads past a short buffer.
    if (bytes.size() < kHeader + 4 || std::memcmp(bytes.data(), kSkinMagic, 4) != 0) return std::nullopt;
    if (ReadLE<std::uint16_t>(bytes.data() + 4) != kSkinVersion) return std::nullopt;
    const std::size_t count = ReadLE<std::uint16_t>(bytes.data() + 6);
    // With 2 colours the skin needs at least 8 + 12 + 4 = 24 bytes. Every later read, up to and
    // including the sheet length, stays inside the buffer.
    if (bytes.size() < kHeader + count * kColour + 4) return std::nullopt;
    SkinData skin;
    const std::uint8_t* p = bytes.data() + kHeader;
    for (std::size_t i = 0; i < count; ++i, p += kColour) {
        if (p[0] >= QPalette::NColorRoles || p[1] > kDisabledOnly) return std::nullopt;
        auto& list = p[1] == kDisabledOnly ? skin.disabledColours : skin.colours;
        list.emplace_back(static_cast<QPalette::ColorRole>(p[0]), ReadLE<std::uint32_t>(p + 2));
    }
    const std::size_t sheetLength = ReadLE<std::uint32_t>(p);
    p += 4;
    const std::size_t left = bytes.size() - static_cast<std::size_t>(p - bytes.data());
    // Trailing bytes reject the skin too. With one colour in 20 bytes, the length sits at offset
    // 14, so it must be 2.
    if (sheetLength != left) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    skin.styleSheet = utf8.decode(QByteArrayView(reinterpret_cast<const char*>(p), static_cast<qsizetype>(left)));
    if (utf8.hasError()) return std::nullopt;
    return skin;
}

SkinData AdjustSkin(SkinData skin, int hue, int saturation, int brightness) {
    if (hue == 0 && saturation == 0 && brightness == 0) return skin;
    for (auto* list : {&skin.colours, &skin.disabledColours}) {
        for (auto& [role, argb] : *list) {
            QColor c = QColor::fromRgba(argb).toHsv();
            // Greys report hue -1 and are given hue 0. The modulo and the + 360 keep the sum
            // non-negative: hue 350 shifted by -400 gives (350 - 40 + 360) % 360 = 310.
            const int h = c.hsvHue() < 0 ? 0 : (c.hsvHue() + hue % 360 + 360) % 360;
            // The percentage is taken of 255 with integer division, so 50 adds 127 before the
            // clamp.
            const int s = std::clamp(c.hsvSaturation() + saturation * 255 / 100, 0, 255);
            const int v = std::clamp(c.value() + brightness * 255 / 100, 0, 255);
            c.setHsv(h, s, v, c.alpha());
            argb = c.rgba();
        }
    }
    return skin;
}

QPalette SkinPalette(const SkinData& skin, QPalette base) {
    for (const auto& [role, argb] : skin.colours) base.setColor(role, QColor::fromRgba(argb));
    // setColor without a group sets every group, so the disabled colours must be applied second to
    // win in the Disabled group.
    for (const auto& [role, argb] : skin.disabledColours) base.setColor(QPalette::Disabled, role, QColor::fromRgba(argb));
    return base;
}
