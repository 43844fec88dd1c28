/*
 * Maps a hotkey id back to its command, and builds the notice naming the keys another program
 * holds.
 */
#include "app/hotkey_dispatch.h"

#include <QStringList>

HotkeyAction HotkeyActionFor(const GlobalState& g, quintptr id) {
    // The first registered id equal to id decides, so an id shared by two keys resolves to the
    // earlier action.
    const auto is = [id](int registered) { return id == static_cast<quintptr>(registered); };
    if (is(g.fullScreenHotkeyId)) return HotkeyAction::FullScreenShot;
    if (is(g.windowHotkeyId)) return HotkeyAction::WindowShot;
    if (is(g.regionHotkeyId)) return HotkeyAction::RegionShot;
    if (is(g.stopHotkeyId)) return HotkeyAction::StopRecording;
    return HotkeyAction::None;
}

QString HeldHotkeysNotice(const GlobalState& g, const std::function<bool(int id)>& heldElsewhere) {
    // This order fixes the order of key names in the notice, which are joined with an enumeration
    // comma.
    const std::pair<int, const char*> keys[] = {
        {g.fullScreenHotkeyId, "F10"}, {g.windowHotkeyId, "F11"}, {g.regionHotkeyId, "F12"}, {g.stopHotkeyId, "F5"}};
    QStringList held;
    for (const auto& [id, name] : keys) {
        if (heldElsewhere(id)) held << QString::fromLatin1(name);
    }
    // When no key is held elsewhere, the notice is empty.
    if (held.isEmpty()) return {};
    return QStringLiteral("以下热键已被其他程序占用，在本程序中不起作用：%1\n\n"
                          "关闭占用它们的程序（例如本程序的另一个副本）后重新启动本程序即可使用。")
        .arg(held.join(QStringLiteral("、")));
}
