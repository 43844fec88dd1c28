#include <gtest/gtest.h>

#include <set>

#include "app/hotkey_dispatch.h"

namespace {

void SetHotkeyIds(GlobalState& g, int f10, int f11, int f12, int f5) {
    g.fullScreenHotkeyId = f10;
    g.windowHotkeyId = f11;
    g.regionHotkeyId = f12;
    g.stopHotkeyId = f5;
}

}  // namespace

TEST(HotkeyDispatch, IdsMapToTheirCommandsInTableOrder) {
    GlobalState g;
    SetHotkeyIds(g, 1, 2, 3, 4);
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
    SetHotkeyIds(g, 7, 7, 9, 9);
    EXPECT_EQ(HotkeyActionFor(g, 7), HotkeyAction::FullScreenShot);
    EXPECT_EQ(HotkeyActionFor(g, 9), HotkeyAction::RegionShot);
}

// The keys another program holds are named once, in the order F10, F11, F12, F5; none held, no
// notice.
TEST(HotkeyDispatch, NoticeNamesTheKeysHeldElsewhere) {
    GlobalState g;
    SetHotkeyIds(g, 11, 12, 13, 14);
    const struct {
        std::set<int> held;
        const char* keys;
    } cases[] = {{{}, nullptr}, {{14}, "F5"}, {{11, 14}, "F10、F5"}, {{11, 12, 13, 14}, "F10、F11、F12、F5"}};
    for (const auto& c : cases) {
        const QString notice = HeldHotkeysNotice(g, [&](int id) { return c.held.count(id) > 0; });
        if (!c.keys) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            continue;
        }
        EXPECT_TRUE(notice.contains(QStringLiteral("已被其他程序占用，在本程序中不起作用：") + QString::fromUtf8(c.keys) + "\n"))
            << notice.toStdString();
    }
}
