#include <gtest/gtest.h>

#include "app/hotkey_dispatch.h"

TEST(HotkeyDispatch, IdsMapToTheirCommandsInTableOrder) {
    GlobalState g;
    g.fullScreenHotkeyId = 1;
    g.windowHotkeyId = 2;
    g.regionHotkeyId = 3;
    g.stopHotkeyId = 4;
    const struct {
        quintptr id;
        HotkeyAction action;
    } cases[] = {{1, HotkeyAction::FullScreenShot}, {2, HotkeyAction::WindowShot}, {3, HotkeyAction::RegionShot},
                 {4, HotkeyAction::StopRecording},  {0, HotkeyAction::None},       {5, HotkeyAction::None},
                 {quintptr(-1), HotkeyAction::None}};
    for (const auto& c : cases) EXPECT_EQ(HotkeyActionFor(g, c.id), c.action) << c.id;
}

// Ids that are equal (registration never gives that, but nothing checks it) dispatch to the
// first command of the table only.
TEST(HotkeyDispatch, FirstMatchWins) {
    GlobalState g;
    g.fullScreenHotkeyId = 7;
    g.windowHotkeyId = 7;
    g.regionHotkeyId = 9;
    g.stopHotkeyId = 9;
    EXPECT_EQ(HotkeyActionFor(g, 7), HotkeyAction::FullScreenShot);
    EXPECT_EQ(HotkeyActionFor(g, 9), HotkeyAction::RegionShot);
}
