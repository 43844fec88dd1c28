/*
 * Checks that the player image built into the program is an ELF executable of over 1000 bytes,
 * holds the recording marker exactly once, and matches byte for byte the stripped player file the
 * build points to.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/player_image.h"
#include "recording_format/recording_layout.h"

namespace {

TEST(PlayerImage, IsTheStrippedPlayerWithTheMarkerOnce) {
    const ByteView image = PlayerImageBytes();
    ASSERT_GT(image.size(), 1000u);
    EXPECT_EQ(ByteBlock(image.begin(), image.begin() + 4), (ByteBlock{0x7f, 'E', 'L', 'F'}));
    EXPECT_EQ(CountOccurrences(image, RecordingMarker()), 1u);

    QFile built(QStringLiteral(VEXCAP_PLAYER_STRIPPED));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray bytes = built.readAll();
    ASSERT_EQ(std::size_t(bytes.size()), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), reinterpret_cast<const std::uint8_t*>(bytes.constData())));
}

}  // namespace
