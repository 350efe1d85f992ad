/*
 * Sets X11 window manager hints on a widget's native window through Qt's XCB connection: the
 * window type list, a compositor shadow hint and the Motif decorations. Each function does nothing
 * without an X11 connection, replaces its property outright and flushes at once, so the request
 * reaches the server before the window is shown.
 */
#include "WindowDecorations.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include "XcbAtom.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The Motif window manager hint: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsDecorations = 2;
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorResizeHandle = 4;
constexpr std::uint32_t kDecorTitle = 8;

// Null when there is no application or the platform is not X11; every caller then returns early.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void AskToFloat(QWidget& window) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // winId() gives the widget a native window if it has none, so the property lands on a real X
    // window.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // A dialog first, for those that know it; a normal window otherwise.
    const std::array<xcb_atom_t, 2> types{XcbAtom(c, "_NET_WM_WINDOW_TYPE_DIALOG"),
                                          XcbAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
    // Written as two 32-bit atoms; a manager uses the first type in the list that it knows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XcbAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(types.size()), types.data());
    xcb_flush(c);
}

void AskForNoShadow(QWidget& window) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // picom's (and compton's) own hint.
    const std::uint32_t none = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XcbAtom(c, "_COMPTON_SHADOW"), XCB_ATOM_CARDINAL, 32, 1, &none);
    xcb_flush(c);
}

void ShowCaptionOnly(QWidget& window, bool sizeable) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = XcbAtom(c, "_MOTIF_WM_HINTS");
    // Without the atom the property cannot be named, so nothing is written.
    if (property == XCB_ATOM_NONE) return;
    // Qt's list of allowed functions is kept.
    std::array<std::uint32_t, 5> hints{};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, property, 0, 5), nullptr);
    // Kept only when the stored hint is exactly five 32-bit words (20 bytes); otherwise every
    // field starts at zero.
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 20)
        std::memcpy(hints.data(), xcb_get_property_value(r), sizeof hints);
    std::free(r);
    // Other flag bits stay as read, so the functions field still counts.
    hints[0] |= kHintsDecorations;
    // The decorations field is replaced outright: sizeable gives 2|8|4 = 14, otherwise 10.
    hints[2] = kDecorBorder | kDecorTitle | (sizeable ? kDecorResizeHandle : 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, property, 32, std::uint32_t(hints.size()), hints.data());
    xcb_flush(c);
}
