#pragma once
// Which way the joke can freeze the screen in the session it was started in.
#include <string_view>

namespace jostl {

enum class ScreenAccess {
    // The program reads the screen itself, with its own dialog window on it (X11).
    Display,
    // A Wayland compositor owns the screen: the desktop is photographed before
    // any window exists (by the compositor or the desktop portal), and the
    // dialog is drawn on the picture.
    Portal,
};

// Decided from the session, not from Qt's platform alone: through Xwayland Qt
// speaks X11, but the X root window holds no pixels of the Wayland desktop.
// qtPlatform is Qt's platform name; the others are XDG_SESSION_TYPE and
// WAYLAND_DISPLAY. Platforms without a real screen (offscreen, minimal) keep
// Qt's own grab.
ScreenAccess ChooseScreenAccess(std::string_view qtPlatform, std::string_view xdgSessionType,
                                std::string_view waylandDisplay);

}  // namespace jostl
