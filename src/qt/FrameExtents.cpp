#include "FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include "XcbAtom.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// How long a window manager may take to answer; it answers in about a
// millisecond when it supports the request at all.
constexpr auto kPatience = std::chrono::milliseconds(250);

// Whether the window manager names `atom` among what it supports. Its list is
// read once a run, at the dialog's showing, which asks two questions of it.
bool ManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
    static const std::vector<xcb_atom_t> supported = [&] {
        std::vector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, XcbAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            atoms.assign(list, list + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return atoms;
    }();
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

std::optional<QMargins> ReadExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        // left, right, top, bottom; a frame wider than a screen is no answer.
        if (v[0] < 4096 && v[1] < 4096 && v[2] < 4096 && v[3] < 4096)
            margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(r);
    return margins;
}

// The program's X connection; none on other platforms.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_WINDOW_NONE;
}

}  // namespace

bool WindowManagerActivates() {
    xcb_connection_t* c = Connection();
    const xcb_window_t root = c ? RootOf(c) : XCB_WINDOW_NONE;
    return root != XCB_WINDOW_NONE && ManagerSupports(c, root, XcbAtom(c, "_NET_ACTIVE_WINDOW"));
}

bool ActiveWindowIs(const QWidget& window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t root = c ? RootOf(c) : XCB_WINDOW_NONE;
    if (root == XCB_WINDOW_NONE) return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, XcbAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool named = r && r->format == 32 && xcb_get_property_value_length(r) == 4 &&
                       *static_cast<const xcb_window_t*>(xcb_get_property_value(r)) == xcb_window_t(window.winId());
    std::free(r);
    return named;
}

bool IsActiveWindowChange(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    xcb_connection_t* c = Connection();
    static const xcb_atom_t active = c ? XcbAtom(c, "_NET_ACTIVE_WINDOW") : XCB_ATOM_NONE;
    return active != XCB_ATOM_NONE && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == active;
}

std::optional<QMargins> RequestFrameExtents(QWidget& window) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());  // creates the native window, unmapped
    const xcb_window_t root = RootOf(c);
    if (root == XCB_WINDOW_NONE) return std::nullopt;
    const xcb_atom_t request = XcbAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = XcbAtom(c, "_NET_FRAME_EXTENTS");
    if (!ManagerSupports(c, root, request)) return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // A start-up wait for one answer, not a timer: the event loop is not running yet.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    do {
        if (auto margins = ReadExtents(c, id, extents)) return margins;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}
