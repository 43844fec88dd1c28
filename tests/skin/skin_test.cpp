/*
 * Checks the skin format and the carried skins: serializing and parsing SkinData, refusing damaged
 * bytes, turning colours with AdjustSkin, and building a QPalette in which disabled colours win.
 * SampleSkin gives a fixed skin that each format test rebuilds fresh, so no test sees another's
 * changes. The engine tests write SkinEngineImage into a ScratchDir and load it, either with
 * QLibrary or with LoadCarriedLibrarySymbol, which yields a symbol only for a byte-exact copy of
 * the carried image. The attach function is then called with skin bytes, and the application
 * palette and style sheet show the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QPalette>

#include "platform/files.h"
#include "platform/library.h"
#include "skin/embedded_skins.h"
#include "skin/skin_format.h"
#include "support/test_util.h"

namespace {

// Two normal colours and one disabled colour as ARGB, plus a style sheet with non-ASCII text, so
// the round trip also covers UTF-8.
SkinData SampleSkin() {
    SkinData skin;
    skin.colours = {{QPalette::Window, 0xff112233}, {QPalette::Highlight, 0xff445566}};
    skin.disabledColours = {{QPalette::WindowText, 0xff778899}};
    skin.styleSheet = QStringLiteral("QToolBar { border: none; } /* 皮肤 */");
    return skin;
}

}  // namespace

TEST(SkinFormat, RoundTrip) {
    const ByteBlock bytes = SerializeSkin(SampleSkin());
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), ".SHE");
    const auto parsed = ParseSkin(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->colours, SampleSkin().colours);
    EXPECT_EQ(parsed->disabledColours, SampleSkin().disabledColours);
    EXPECT_EQ(parsed->styleSheet, SampleSkin().styleSheet);
}

// Each case damages a fresh copy of one good serialization. As the labels say, byte 4 holds the
// version, bytes 6 and 7 the colour count, and bytes 8 and 9 the first entry's role and group.
TEST(SkinFormat, RejectsDamagedFiles) {
    const ByteBlock good = SerializeSkin(SampleSkin());
    const struct {
        const char* what;
        std::function<void(ByteBlock&)> damage;
    } cases[] = {
        {"magic", [](ByteBlock& b) { b[1] = 'X'; }},
        {"version", [](ByteBlock& b) { b[4] = 2; }},
        {"colour count past the end", [](ByteBlock& b) { b[6] = 0xff; b[7] = 0xff; }},
        {"unknown palette role", [](ByteBlock& b) { b[8] = 0xee; }},
        {"unknown colour group", [](ByteBlock& b) { b[9] = 2; }},
        {"sheet shorter than said", [](ByteBlock& b) { b.pop_back(); }},
        {"bytes after the sheet", [](ByteBlock& b) { b.push_back('x'); }},
        {"sheet not UTF-8", [](ByteBlock& b) { b.back() = 0xff; }},
        {"only the magic", [](ByteBlock& b) { b.resize(4); }},
        {"empty", [](ByteBlock& b) { b.clear(); }},
    };
    for (const auto& c : cases) {
        ByteBlock bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(ParseSkin(bytes)) << c.what;
    }
}

TEST(SkinFormat, AdjustTurnsHueAndKeepsTheSkinAtZero) {
    const SkinData skin = SampleSkin();
    // Zero for all three arguments leaves the colours equal. A hue of 180 moves 0xff112233's HSV
    // hue by 180 modulo 360, allowing 2 degrees for rounding. A last argument of 100 drives the
    // value to 255.
    EXPECT_EQ(AdjustSkin(skin, 0, 0, 0).colours, skin.colours);
    const SkinData turned = AdjustSkin(skin, 180, 0, 0);
    const QColor before = QColor::fromRgba(skin.colours[0].second), after = QColor::fromRgba(turned.colours[0].second);
    EXPECT_NEAR((before.hsvHue() + 180) % 360, after.hsvHue(), 2);
    EXPECT_EQ(QColor::fromRgba(AdjustSkin(skin, 0, 0, 100).colours[0].second).value(), 255);
    // The colours of disabled controls turn with the others.
    EXPECT_EQ(QColor::fromRgba(AdjustSkin(skin, 0, 0, 100).disabledColours[0].second).value(), 255);
}

TEST(SkinFormat, PaletteTakesDisabledColoursOverTheOthers) {
    // A normal colour fills every group, so Disabled Window is 0xff112233 too. A disabled colour
    // sets only the Disabled group, so Active WindowText keeps the base palette's colour.
    const QPalette palette = SkinPalette(SampleSkin(), QPalette());
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window).rgba(), 0xff112233u);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Window).rgba(), 0xff112233u);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText).rgba(), 0xff778899u);
    EXPECT_NE(palette.color(QPalette::Active, QPalette::WindowText).rgba(), 0xff778899u);
}

TEST(EmbeddedSkins, ThirtyThreeSkinsThatParse) {
    // Every number from 1 to kEmbeddedSkinCount must parse. 0 and 34 lie outside the numbering and
    // give empty blocks, and skins 9 and 10 must differ.
    for (int n = 1; n <= kEmbeddedSkinCount; ++n) {
        const ByteBlock bytes = EmbeddedSkin(n);
        ASSERT_TRUE(ParseSkin(bytes)) << n;
    }
    EXPECT_TRUE(EmbeddedSkin(0).empty());
    EXPECT_TRUE(EmbeddedSkin(34).empty());
    EXPECT_NE(EmbeddedSkin(9), EmbeddedSkin(10));
}

// The carried engine, written out and loaded like the recorder does, skins the application.
TEST(EmbeddedSkins, CarriedEngineAttachesASkinFromMemory) {
    ScratchDir dir;
    const QString path = dir.file("SkinH_EL.dll");
    QFile file(path);
    // The whole image must be written, since a short file is not a loadable library.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const ByteView image = SkinEngineImage();
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size())),
              static_cast<qint64>(image.size()));
    file.close();
    QLibrary engine(path);
    using AttachRes = int (*)(const unsigned char*, int, const char*, int, int, int);
    const auto attach = reinterpret_cast<AttachRes>(engine.resolve("SkinH_AttachRes"));
    ASSERT_TRUE(attach) << engine.errorString().toStdString();

    EXPECT_EQ(attach(nullptr, 0, "", 0, 0, 0), 0);  // no data: refused, nothing changes
    const ByteBlock junk(100, 7);
    EXPECT_EQ(attach(junk.data(), static_cast<int>(junk.size()), "", 0, 0, 0), 0);

    const ByteBlock skin9 = EmbeddedSkin(9);
    ASSERT_EQ(attach(skin9.data(), static_cast<int>(skin9.size()), "", 0, 0, 0), 1);
    const auto parsed = ParseSkin(skin9);
    ASSERT_TRUE(parsed);
    // Once skin 9 is attached, each normal colour it declares appears in the application palette,
    // and a style sheet is set.
    for (const auto& [role, argb] : parsed->colours) {
        EXPECT_EQ(QApplication::palette().color(role).rgba(), argb) << role;
    }
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// Only a file that is byte for byte the carried engine is loaded; any other content (a copy cut
// by a full disk, a flipped byte, a file that is no library) is refused before the loader
// sees it, so that it cannot end the program.
TEST(EmbeddedSkins, OnlyTheCarriedEngineIsLoaded) {
    ScratchDir dir;
    const ByteView image = SkinEngineImage();
    const ByteBlock whole(image.begin(), image.end());
    // cut keeps the first length bytes. flipped XORs one byte with 0x5a, which always changes that
    // byte.
    const auto cut = [&](std::size_t length) { return ByteBlock(whole.begin(), whole.begin() + length); };
    const auto flipped = [&](std::size_t at) {
        ByteBlock bytes = whole;
        bytes[at] ^= 0x5a;
        return bytes;
    };
    const struct {
        const char* what;
        ByteBlock bytes;
    } refused[] = {
        {"empty", {}},
        {"cut to 1000 bytes", cut(1000)},
        {"cut to half", cut(whole.size() / 2)},
        {"one byte short", cut(whole.size() - 1)},
        {"a byte flipped in the header", flipped(20)},
        {"a byte flipped in the middle", flipped(whole.size() / 2)},
        {"a byte flipped at the end", flipped(whole.size() - 1)},
        {"one byte more", [&] { ByteBlock b = whole; b.push_back(0); return b; }()},
        {"not a library", ByteBlock(whole.size(), 'x')},
    };
    for (const auto& c : refused) {
        // Each case is written to a file named after it, so every load sees its own file.
        const QString path = dir.file(QStringLiteral("%1.dll").arg(c.what));
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        EXPECT_EQ(LoadCarriedLibrarySymbol(path, image, "SkinH_AttachRes"), nullptr) << c.what;
    }
    // A path with no file behind it, and a folder, give null as well.
    EXPECT_EQ(LoadCarriedLibrarySymbol(dir.file("missing.dll"), image, "SkinH_AttachRes"), nullptr);
    EXPECT_EQ(LoadCarriedLibrarySymbol(dir.path(), image, "SkinH_AttachRes"), nullptr) << "a folder";

    const QString path = dir.file("SkinH_EL.dll");
    ASSERT_TRUE(WriteWholeFile(path, whole));
    EXPECT_NE(LoadCarriedLibrarySymbol(path, image, "SkinH_AttachRes"), nullptr);
    // The exact copy yields the symbol, but a name the library does not export still gives null.
    EXPECT_EQ(LoadCarriedLibrarySymbol(path, image, "NoSuchFunction"), nullptr);
}
