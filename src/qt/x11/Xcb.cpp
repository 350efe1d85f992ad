/*
 * Reaches the toolkit's X connection through Qt's native X11 interface, null without a GUI
 * application or off X11, and finds the first screen's root.
 */
#include "x11/Xcb.h"

#include <QGuiApplication>

xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}
