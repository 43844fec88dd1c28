// Window search and the active window through the window manager's EWMH properties, on the
// application's own xcb connection.
#include "platform/windows.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* Connection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

enum AtomIndex { kClientList, kActiveWindow, kFrameExtents, kWmName, kUtf8String, kAtomCount };

std::array<xcb_atom_t, kAtomCount> InternAtoms(xcb_connection_t* c) {
    static constexpr std::array<const char*, kAtomCount> names = {
        "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_FRAME_EXTENTS", "_NET_WM_NAME", "UTF8_STRING"};
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, kAtomCount> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

xcb_get_property_cookie_t RequestProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                          xcb_atom_t type) {
    return xcb_get_property(c, 0, w, property, type, 0, 1u << 20);
}

QByteArray PropertyBytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t* type = nullptr) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format == 0) return {};
    if (type) *type = reply->type;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::vector<std::uint32_t> PropertyCardinals(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// WM_CLASS holds "instance\0class\0".
QByteArray ClassOf(const QByteArray& wmClass) {
    const auto parts = wmClass.split('\0');
    return parts.size() >= 2 ? parts[1] : QByteArray();
}

}  // namespace

quintptr FindTopWindow(const QString& className, const QString& title) {
    xcb_connection_t* c = Connection();
    if (!c) return 0;
    const auto atoms = InternAtoms(c);
    const auto clients =
        PropertyCardinals(c, RequestProperty(c, RootWindow(c), atoms[kClientList], XCB_ATOM_WINDOW));
    // Ask for every client's class and names first, then collect the answers.
    struct Pending {
        xcb_window_t window;
        xcb_get_property_cookie_t wmClass, netName, wmName;
    };
    std::vector<Pending> pending;
    pending.reserve(clients.size());
    for (const auto w : clients) {
        pending.push_back({w, RequestProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                           RequestProperty(c, w, atoms[kWmName], atoms[kUtf8String]),
                           RequestProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY)});
    }
    const QByteArray wantedClass = className.toUtf8();
    quintptr found = 0;
    for (const auto& p : pending) {
        // Every reply is read so that none is left queued on the connection.
        const QByteArray wmClass = PropertyBytes(c, p.wmClass);
        const QByteArray netName = PropertyBytes(c, p.netName);
        xcb_atom_t nameType = XCB_ATOM_NONE;
        const QByteArray wmName = PropertyBytes(c, p.wmName, &nameType);
        if (found || ClassOf(wmClass) != wantedClass) continue;
        QString name;
        if (!netName.isNull()) name = QString::fromUtf8(netName);
        else if (nameType == atoms[kUtf8String]) name = QString::fromUtf8(wmName);
        else name = QString::fromLatin1(wmName);
        if (name == title) found = p.window;
    }
    return found;
}

std::optional<QRect> ForegroundWindowRect() {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const auto atoms = InternAtoms(c);
    const xcb_window_t root = RootWindow(c);
    const auto active = PropertyCardinals(c, RequestProperty(c, root, atoms[kActiveWindow], XCB_ATOM_WINDOW));
    if (active.empty() || active[0] == XCB_WINDOW_NONE) return std::nullopt;
    const xcb_window_t w = active[0];
    const auto geometryCookie = xcb_get_geometry(c, w);
    const auto originCookie = xcb_translate_coordinates(c, w, root, 0, 0);
    const auto extentsCookie = RequestProperty(c, w, atoms[kFrameExtents], XCB_ATOM_CARDINAL);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    auto extents = PropertyCardinals(c, extentsCookie);  // left, right, top, bottom
    if (!geometry || !origin) return std::nullopt;
    extents.resize(4, 0);
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    return QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                 geometry->height + top + bottom);
}

bool SetWindowClass(QWidget& window, const QString& className) {
    xcb_connection_t* c = Connection();
    if (!c || !window.isWindow()) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    QByteArray value = QCoreApplication::applicationName().toUtf8();
    value += '\0';
    value += className.toUtf8();
    value += '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.constData());
    xcb_flush(c);
    return true;
}

void FlushWindowRequests() {
    if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

void SettleWindows() {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // Sent on the same connection as the hide requests, so carried out after them: whatever a
    // menu that has just closed uncovered shows this program's windows again. Painting alone
    // is not enough: Qt repaints only what changed in its own picture of a window and puts back
    // the rest when the display reports it uncovered, which it does only after this returns.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized()) continue;
        // Changes not yet painted are painted now.
        QEvent paintPending(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &paintPending);
        QBackingStore* store = window->backingStore();
        if (!store || !window->windowHandle()) continue;
        // Then the whole picture goes to the window and to each of its native children, which
        // are windows of their own on the display.
        store->flush(QRegion(window->rect()), window->windowHandle());
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isWindow() || !child->windowHandle() || !child->isVisible()) continue;
            store->flush(QRegion(child->rect()), child->windowHandle(), child->mapTo(window, QPoint()));
        }
    }
    // A round trip: the server has carried out everything sent before it.
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
