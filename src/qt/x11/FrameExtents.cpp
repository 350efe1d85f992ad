/*
 * Asks an X11 window manager and compositor, over Qt's xcb connection, about one dialog window:
 * the frame drawn around it, whether the manager has taken it in, which window is active, and
 * whether the screen shows what the window painted. The answers come from properties on the window
 * and the root, read with blocking xcb round trips. Several atoms and the manager's _NET_SUPPORTED
 * list are read once and kept for the run. RequestFrameExtents alone sends a request and then
 * polls for the answer. The two event checks let a native event filter tell when WindowFramed or
 * ActiveWindowIs is worth asking again. Most functions return a neutral answer when there is no
 * connection.
 */
#include "x11/FrameExtents.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include "x11/Xcb.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a window manager may take to answer; it answers in about a
// millisecond when it supports the request at all.
constexpr auto kPatience = std::chrono::milliseconds(250);

// Whether the window manager names `atom` among what it supports. Its list is
// read once a run, at the dialog's showing, which asks two questions of it.
bool ManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
    // Built on the first call only, with that call's connection and root; later calls search the
    // same vector, so a manager that starts later or changes its list is not seen. An empty list,
    // from no property or a format other than 32, makes every atom unsupported.
    static const std::vector<xcb_atom_t> supported = [&] {
        std::vector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, XcbAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            // The value length is in bytes, so 12 bytes give three atoms.
            atoms.assign(list, list + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return atoms;
    }();
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

// Asks for four 32-bit units and accepts only exactly 16 bytes; a missing, shorter or oversized
// property gives nothing.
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

// The same colours, pixel for pixel: 32-bit pixels of which the padding or
// alpha byte is left out (a window's may be anything, the screen's is none).
bool SamePixels(const xcb_get_image_reply_t* a, const xcb_get_image_reply_t* b) {
    const int length = xcb_get_image_data_length(a);
    // A true result here lets the caller go on rather than wait for a match that a comparison
    // cannot give.
    if (length != xcb_get_image_data_length(b) || length % 4 != 0) return true;  // not comparable: no wait
    const auto* p = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(const_cast<xcb_get_image_reply_t*>(a)));
    const auto* q = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(const_cast<xcb_get_image_reply_t*>(b)));
    for (int i = 0; i < length / 4; ++i) {
        // Only the low 24 bits count: 0xff102030 and 0x00102030 match, while 0x00102031 does not.
        if ((p[i] ^ q[i]) & 0x00ffffffu) return false;
    }
    return true;
}

}  // namespace

std::optional<QMargins> FrameExtentsNow(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return std::nullopt;
    // Interned on the first call that has a connection, then kept.
    static const xcb_atom_t extents = XcbAtom(c, "_NET_FRAME_EXTENTS");
    return ReadExtents(c, static_cast<xcb_window_t>(window.winId()), extents);
}

bool WindowFramed(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    // True without X11, so a caller waiting for the manager does not wait at all.
    if (!c) return true;
    const auto id = static_cast<xcb_window_t>(window.winId());
    static const auto [state, extents] = XcbAtoms<2>(c, {"WM_STATE", "_NET_FRAME_EXTENTS"});
    // WM_STATE is read with its own atom as its type; four bytes or more mean the manager has set
    // it.
    Freed r{xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, state, 0, 2), nullptr)};
    if (!r || r->format != 32 || xcb_get_property_value_length(r.reply) < 4) return false;
    // Where the manager lists _NET_FRAME_EXTENTS, the frame must be set as well; otherwise
    // WM_STATE alone is enough.
    return !ManagerSupports(c, RootOf(c), extents) || ReadExtents(c, id, extents).has_value();
}

bool IsFramingChange(const void* xcbEvent, const QWidget& window) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    // The mask drops the bit that marks events sent with SendEvent, so sent notifications count
    // too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != static_cast<xcb_window_t>(window.winId())) return false;
    xcb_connection_t* c = XcbConnection();
    // With no connection on the first call, both atoms stay XCB_ATOM_NONE for the run.
    static const xcb_atom_t state = c ? XcbAtom(c, "WM_STATE") : xcb_atom_t(XCB_ATOM_NONE);
    static const xcb_atom_t extents = c ? XcbAtom(c, "_NET_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    return change->atom == state || change->atom == extents;
}

// Asked once a run: a compositor that starts or stops later is not followed.
bool ScreenComposited(const QWidget& window) {
    // Kept after the first call, a failed one included; later calls ignore their `window`.
    static const bool composited = [&] {
        xcb_connection_t* c = XcbConnection();
        if (!c) return false;
        // The selection is named after the number of the window's screen.
        int number = 0;
        const xcb_setup_t* setup = xcb_get_setup(c);
        // With one screen its number is 0, with no round trip; with several, the window's root
        // picks it, so a window on the second root asks for _NET_WM_CM_S1.
        if (xcb_setup_roots_length(setup) > 1) {
            const auto id = static_cast<xcb_window_t>(window.winId());
            Freed geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)};
            if (!geometry) return false;
            for (auto s = xcb_setup_roots_iterator(setup); s.rem && s.data->root != geometry->root;
                 xcb_screen_next(&s))
                ++number;
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(number);
        Freed owner{xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XcbAtom(c, name.c_str())), nullptr)};
        return owner && owner->owner != XCB_WINDOW_NONE;
    }();
    return composited;
}

bool ScreenShows(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    // Every failure below answers true, so a caller waiting for the screen to catch up never waits
    // on a question that cannot be asked.
    if (!c) return true;
    const auto id = static_cast<xcb_window_t>(window.winId());
    Freed geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)};
    if (!geometry) return true;
    Freed root{xcb_get_geometry_reply(c, xcb_get_geometry(c, geometry->root), nullptr)};
    Freed at{xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr)};
    if (!root || !at) return true;
    // The part of the window on the screen, in device pixels.
    const QRect onRoot = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) &
                         QRect(0, 0, root->width, root->height);
    if (onRoot.isEmpty()) return true;
    // What the window holds (its own pixels, where a compositor redirects
    // it), and what the screen shows there.
    Freed own{xcb_get_image_reply(c,
                                  xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, std::int16_t(onRoot.x() - at->dst_x),
                                                std::int16_t(onRoot.y() - at->dst_y), std::uint16_t(onRoot.width()),
                                                std::uint16_t(onRoot.height()), ~0u),
                                  nullptr)};
    Freed shown{xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, geometry->root, std::int16_t(onRoot.x()),
                                                  std::int16_t(onRoot.y()), std::uint16_t(onRoot.width()),
                                                  std::uint16_t(onRoot.height()), ~0u),
                                    nullptr)};
    if (!own || !shown) return true;
    return SamePixels(own.reply, shown.reply);
}

// True only with a root and a manager that lists _NET_ACTIVE_WINDOW.
bool WindowManagerActivates() {
    xcb_connection_t* c = XcbConnection();
    const xcb_window_t root = c ? RootOf(c) : xcb_window_t(XCB_WINDOW_NONE);
    return root != XCB_WINDOW_NONE && ManagerSupports(c, root, XcbAtom(c, "_NET_ACTIVE_WINDOW"));
}

bool ActiveWindowIs(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    const xcb_window_t root = c ? RootOf(c) : xcb_window_t(XCB_WINDOW_NONE);
    if (root == XCB_WINDOW_NONE) return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, XcbAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A missing property, another length or another window all answer false.
    const bool named = r && r->format == 32 && xcb_get_property_value_length(r) == 4 &&
                       *static_cast<const xcb_window_t*>(xcb_get_property_value(r)) == xcb_window_t(window.winId());
    std::free(r);
    return named;
}

bool IsActiveWindowChange(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    xcb_connection_t* c = XcbConnection();
    static const xcb_atom_t active = c ? XcbAtom(c, "_NET_ACTIVE_WINDOW") : xcb_atom_t(XCB_ATOM_NONE);
    // The changed window is not checked, only the atom, so the change may be on any window.
    return active != XCB_ATOM_NONE && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == active;
}

std::optional<QMargins> RequestFrameExtents(QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return std::nullopt;
    // The manager's support is checked only after interning, so an unsupported request still costs
    // the two atom lookups.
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
    // Sent to the root with both substructure masks, where a window manager takes client messages.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // A start-up wait for one answer, not a timer: the event loop is not running yet.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The property is read at least once, then about every half millisecond until the 250 ms pass;
    // a manager that never answers costs the full wait.
    do {
        if (auto margins = ReadExtents(c, id, extents)) return margins;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}
