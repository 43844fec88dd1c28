/*
 * Checks the pure layout and timing helpers of the player without any widgets. They cover the
 * damage message, minutes:seconds text and two ways of turning milliseconds into seconds. They
 * also cover where the control panel docks, where the canvas is centred, and elapsed time on a
 * 32-bit millisecond clock. Each is checked by direct calls with worked numbers.
 */
#include <gtest/gtest.h>

#include "player/player_layout.h"
#include "player/run_playback.h"

namespace {

TEST(DamageMessage, SaysInOneChineseSentenceFromWhatTimeOn) {
    EXPECT_EQ(DamageMessage(0).toStdString(), "录像文件已损坏，从 00:00 起的内容无法播放。");
    // 61,500 ms holds 61 whole seconds, which shows as 01:01.
    EXPECT_EQ(DamageMessage(61'500).toStdString(), "录像文件已损坏，从 01:01 起的内容无法播放。");
}

TEST(MinutesSecondsText, ShowsTotalTimesAsMinutesAndSeconds) {
    struct Case {
        std::int32_t durationMs;
        const char* text;
    };
    // Minutes are neither capped at two digits nor carried into hours. 6,000,000 ms is 100:00, and
    // 2,147,483,647 ms is 2,147,483 s, which is 35791 minutes and 23 seconds.
    const Case cases[] = {
        {0, "00:00"},       {999, "00:00"},   {59'999, "00:59"},    {60'000, "01:00"},
        {61'500, "01:01"},  {600'000, "10:00"}, {6'000'000, "100:00"}, {3'599'999, "59:59"},
        {2'147'483'647, "35791:23"},  // the longest time a recording can give: five digits of minutes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinutesSecondsText(FloorSeconds(c.durationMs)).toStdString(), c.text) << c.durationMs << " ms";
    }
}

TEST(MinutesSecondsText, SecondsRoundDownForTotalsAndTowardZeroForFrames) {
    EXPECT_EQ(FloorSeconds(1999), 1);
    // FloorSeconds rounds toward negative infinity, so -1 ms is -1 s, while TruncatedSeconds gives
    // 0 for the same input.
    EXPECT_EQ(FloorSeconds(-1), -1);
    EXPECT_EQ(TruncatedSeconds(-1), 0);
    EXPECT_EQ(TruncatedSeconds(2999), 2);
    // Negative seconds show as 00:00 rather than with a minus sign.
    EXPECT_EQ(MinutesSecondsText(-5).toStdString(), "00:00");
}

TEST(PlayerLayout, PanelDocksAtTheBottomRight) {
    // The 221 x 79 panel's top left lies at (width - 241, height - 119).
    EXPECT_EQ(DockedPanelPosition({1920, 1080}, {221, 79}), QPoint(1679, 961));
    // 377 - 241 = 136 and 278 - 119 = 159; this is the player window's default size.
    EXPECT_EQ(DockedPanelPosition({377, 278}, {221, 79}), QPoint(136, 159));
    // A window smaller than the panel gives negative coordinates; the position is not clamped.
    EXPECT_EQ(DockedPanelPosition({100, 50}, {221, 79}), QPoint(-141, -69));
}

TEST(PlayerLayout, CanvasIsCentredAndCutEvenlyWhenLarger) {
    EXPECT_EQ(CentredCanvasPosition({1920, 1080}, {1920, 1080}), QPoint(0, 0));
    // (1920 - 5) / 2 = 957.5 and (1080 - 3) / 2 = 538.5, and both halves are dropped.
    EXPECT_EQ(CentredCanvasPosition({1920, 1080}, {5, 3}), QPoint(957, 538));  // 957.5, 538.5
    EXPECT_EQ(CentredCanvasPosition({1366, 768}, {1920, 1080}), QPoint(-277, -156));
    // The canvas overhangs by 641 x 361, and -320.5 and -180.5 become -320 and -180.
    EXPECT_EQ(CentredCanvasPosition({1920, 1080}, {2561, 1441}), QPoint(-320, -180));  // -320.5, -180.5
}

TEST(PlayerLayout, ElapsedTimeStaysRightAcrossTheClockWrap) {
    EXPECT_EQ(ElapsedMs(1000, 2500), 1500);
    // The signed clock passes from near INT32_MAX to near INT32_MIN, yet the difference must still
    // come out as 0x200, which is 512 ms.
    EXPECT_EQ(ElapsedMs(std::int32_t(0x7fffff00), std::int32_t(0x80000100)), 0x200);
    // Crossing zero from a negative time gives 20 - (-10) = 30.
    EXPECT_EQ(ElapsedMs(-10, 20), 30);
}

}  // namespace
