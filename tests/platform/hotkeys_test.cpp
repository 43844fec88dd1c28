/*
 * Checks that virtual-key numbers map to X keysyms, and that registration hands out distinct
 * nonzero ids that can be unregistered exactly once, even when no key can be grabbed.
 */
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <set>

#include "platform/hotkeys.h"

TEST(Hotkeys, VirtualKeysMapToKeysyms) {
    // 112 to 135 cover F1 to F24, digits and capital letters map to the digit and lowercase-letter
    // keysyms, and 136, 0 and 111 have no keysym.
    const struct {
        int vk;
        unsigned long keysym;
    } cases[] = {{kVkF5, XK_F5},   {kVkF10, XK_F10}, {kVkF11, XK_F11}, {kVkF12, XK_F12},
                 {112, XK_F1},     {135, XK_F24},    {'0', XK_0},      {'Z', XK_z},
                 {136, 0},         {0, 0},           {111, 0}};
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyToKeysym(c.vk), c.keysym) << c.vk;
}

// Without an X display (offscreen) the ids are still distinct and the keys inactive.
TEST(Hotkeys, IdsAreDistinctEvenWhenNothingCanBeGrabbed) {
    std::set<int> ids;
    for (const int vk : {kVkF10, kVkF11, kVkF12, kVkF5}) ids.insert(RegisterHotkey(1, 0, vk));
    EXPECT_EQ(ids.size(), 4u);
    for (const int id : ids) {
        EXPECT_NE(id, 0);
        EXPECT_FALSE(HotkeyIsActive(id));
        EXPECT_TRUE(UnregisterHotkey(1, id));
        EXPECT_FALSE(UnregisterHotkey(1, id));
    }
}
