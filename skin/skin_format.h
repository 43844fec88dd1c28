#pragma once
// Skin files: ".SHE", a 16-bit version (1), a 16-bit colour count, then per colour a palette role
// byte, a group byte (0: the colour of every state, 1: of disabled controls only) and a 32-bit
// ARGB value, then a 32-bit length and that many bytes of a UTF-8 style sheet. All integers
// little-endian.
#include <QPalette>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "platform/bytes.h"

struct SkinData {
    std::vector<std::pair<QPalette::ColorRole, QRgb>> colours;          // every state
    std::vector<std::pair<QPalette::ColorRole, QRgb>> disabledColours;  // over those, when disabled
    QString styleSheet;
};

inline constexpr char kSkinMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr std::uint16_t kSkinVersion = 1;

ByteBlock SerializeSkin(const SkinData& skin);
// Nothing when the bytes are not a skin of this format (wrong magic or version, lengths
// running past the end, unknown palette roles or groups, a style sheet that is not UTF-8).
std::optional<SkinData> ParseSkin(ByteView bytes);

// Turns every colour's hue by `hue` degrees and moves saturation and value by the given amounts
// (-100..100, in percent of the full range); 0, 0, 0 leaves the skin as it is.
SkinData AdjustSkin(SkinData skin, int hue, int saturation, int brightness);

// The application palette a skin gives, over `base`.
QPalette SkinPalette(const SkinData& skin, QPalette base);
