/*
 * Grabs keys on the X root window through Qt's X11 connection and turns matching presses into
 * calls of a routine hooked per window. A single HotkeyService, made on first use and parented to
 * the application, keeps two maps: one from ids to grabs and one from windows to routines.
 * Registering or hooking installs it once as a native event filter. Each key is grabbed once for
 * every combination of CapsLock and NumLock, and the filter strips those lock bits from a press
 * before comparing it.
 */
#include "platform/hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <map>
#include <memory>

namespace {

// One registered hotkey; keycode stays 0 and active false when there is no display or the keysym
// has no key on this keyboard.
struct Grab {
    quintptr window = 0;
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;  // X modifier mask without the lock modifiers
    bool active = false;
    bool heldElsewhere = false;  // the grab was refused because another client holds the key
};

struct X11Handles {
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;
    xcb_window_t root = 0;
};

// Fetched afresh on each call; every field stays zero when the application does not run on X11.
X11Handles X11() {
    X11Handles h;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app) return h;  // offscreen or Wayland: hotkeys do nothing
    h.connection = app->connection();
    h.display = app->display();
    if (h.connection) h.root = xcb_setup_roots_iterator(xcb_get_setup(h.connection)).data->root;
    return h;
}

// The modifier bit that NumLock sets on this keyboard (Mod2 on most servers).
std::uint16_t NumLockMask(Display* display) {
    // Scans the eight modifier rows of max_keypermod keycodes each; the last row holding the
    // NumLock keycode wins. NumLock on Mod2 gives mod 4, so 1 << 4 = 0x10 = XCB_MOD_MASK_2.
    std::uint16_t mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    // Without a map, or when NumLock has no keycode (the loop never runs), Mod2 is assumed.
    if (!map) return static_cast<std::uint16_t>(XCB_MOD_MASK_2);
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    for (int mod = 0; mod < 8 && numLock; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[mod * map->max_keypermod + k] == numLock) mask = 1u << mod;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : static_cast<std::uint16_t>(XCB_MOD_MASK_2);
}

class HotkeyService : public QObject, public QAbstractNativeEventFilter {
public:
    static HotkeyService& instance() {
        // Owned by the application object, so it goes away with it.
        static HotkeyService* service = [] {
            auto* s = new HotkeyService;
            if (QCoreApplication::instance()) s->setParent(QCoreApplication::instance());
            return s;
        }();
        return *service;
    }

    int registerKey(quintptr window, int modifiers, int virtualKey) {
        // The id is taken before grabbing and ids only grow, so a failed grab still uses one up
        // and an unregistered id never returns.
        const int id = nextId_++;
        Grab grab;
        grab.window = window;
        grab.modifiers = ToXModifiers(modifiers);
        const X11Handles x = X11();
        const unsigned long keysym = VirtualKeyToKeysym(virtualKey);
        if (x.connection && x.display && keysym) {
            grab.keycode = XKeysymToKeycode(x.display, keysym);
            if (grab.keycode) {
                const GrabResult result = grabAll(x, grab, true);
                grab.active = result == GrabResult::Done;
                grab.heldElsewhere = result == GrabResult::HeldElsewhere;
            }
        }
        // Kept even when the grab failed, so HotkeyIsActive and HotkeyHeldElsewhere can answer for
        // the id.
        grabs_[id] = grab;
        ensureFilter();
        return id;
    }

    bool unregisterKey(int id) {
        const auto it = grabs_.find(id);
        if (it == grabs_.end()) return false;
        const X11Handles x = X11();
        // Inactive grabs were never held on the server (or were already released by grabAll), so
        // only active ones are ungrabbed.
        if (it->second.active && x.connection) grabAll(x, it->second, false);
        grabs_.erase(it);
        return true;
    }

    bool isActive(int id) const {
        const auto it = grabs_.find(id);
        return it != grabs_.end() && it->second.active;
    }

    bool isHeldElsewhere(int id) const {
        const auto it = grabs_.find(id);
        return it != grabs_.end() && it->second.heldElsewhere;
    }

    void hook(quintptr window, WindowMessageRoutine routine) {
        routines_[window] = std::move(routine);
        ensureFilter();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The high bit marks events sent by another client; masking it compares the type either
        // way.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Drops the lock bits and the pointer-button bits above 0xff, so the state equals the
        // grab's mask: Ctrl+F12 with CapsLock gives 0x06 & ~(0x02 | 0x10) = 0x04, the Control
        // mask.
        const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | numLockMask_) & 0xff;
        for (const auto& [id, grab] : grabs_) {
            if (!grab.active || grab.keycode != press->detail || grab.modifiers != state) continue;
            const auto routine = routines_.find(grab.window);
            // A grabbed key with no routine is still swallowed.
            if (routine == routines_.end()) return true;
            const auto call = routine->second;  // the routine may unregister keys
            // Returning right after the call means an iterator made invalid by an unregister
            // inside the routine is never advanced.
            call(grab.window, kHotkeyMessage, static_cast<quintptr>(id), 0);
            return true;
        }
        return false;
    }

private:
    HotkeyService() = default;

    // Alt maps to Mod1 and Win to Mod4; Alt|Shift (5) gives 0x08 | 0x01 = 0x09.
    static std::uint16_t ToXModifiers(int modifiers) {
        std::uint16_t mask = 0;
        if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
        if (modifiers & kModControl) mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & kModShift) mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & kModWin) mask |= XCB_MOD_MASK_4;
        return mask;
    }

    enum class GrabResult { Done, HeldElsewhere, Failed };

    // Grabs (or releases) the key with every combination of CapsLock and NumLock. A grab that
    // another client holds fails with BadAccess; then nothing of this key is kept.
    GrabResult grabAll(const X11Handles& x, const Grab& grab, bool take) {
        // Read again on every grab and stored for the filter, so presses are stripped with the
        // current keyboard's NumLock bit.
        numLockMask_ = NumLockMask(x.display);
        const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_,
                                       static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
        bool ok = true;
        bool refused = false;
        for (const std::uint16_t lock : locks) {
            const std::uint16_t mods = grab.modifiers | lock;
            const xcb_void_cookie_t cookie =
                take ? xcb_grab_key_checked(x.connection, 1, x.root, mods, grab.keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                     : xcb_ungrab_key_checked(x.connection, grab.keycode, x.root, mods);
            // Checked requests wait for the server's answer, so each of the four combinations
            // reports its own error.
            if (xcb_generic_error_t* error = xcb_request_check(x.connection, cookie)) {
                ok = false;
                refused = refused || error->error_code == XCB_ACCESS;
                free(error);
            }
        }
        // After a partial failure all four combinations are released, so no stray grab stays held.
        if (take && !ok) {
            for (const std::uint16_t lock : locks) {
                xcb_ungrab_key(x.connection, grab.keycode, x.root, grab.modifiers | lock);
            }
            xcb_flush(x.connection);
        }
        if (ok) return GrabResult::Done;
        return refused ? GrabResult::HeldElsewhere : GrabResult::Failed;
    }

    void ensureFilter() {
        // Without an application object nothing is installed yet; a later register or hook call
        // tries again.
        if (!filterInstalled_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filterInstalled_ = true;
        }
    }

    std::map<int, Grab> grabs_;
    std::map<quintptr, WindowMessageRoutine> routines_;
    int nextId_ = 1;
    // Shared with nativeEventFilter; Mod2 until the first grab reads the real bit.
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
    bool filterInstalled_ = false;
};

}  // namespace

unsigned long VirtualKeyToKeysym(int virtualKey) {
    // 112..135 are F1..F24: kVkF12 (123) gives XK_F1 + 11 = XK_F12. Letters map to the lowercase
    // keysyms.
    if (virtualKey >= 112 && virtualKey <= 135) return XK_F1 + (virtualKey - 112);
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    return 0;
}

int RegisterHotkey(quintptr windowHandle, int modifiers, int virtualKey) {
    return HotkeyService::instance().registerKey(windowHandle, modifiers, virtualKey);
}

// The window is not needed: ids are unique across windows.
bool UnregisterHotkey(quintptr, int id) { return HotkeyService::instance().unregisterKey(id); }

bool HotkeyIsActive(int id) { return HotkeyService::instance().isActive(id); }

bool HotkeyHeldElsewhere(int id) { return HotkeyService::instance().isHeldElsewhere(id); }

void HookWindowMessage(quintptr windowHandle, int message, WindowMessageRoutine routine) {
    // Routines for other message numbers are dropped without notice.
    if (message != kHotkeyMessage) return;  // the only message hooked in this program
    HotkeyService::instance().hook(windowHandle, std::move(routine));
}
