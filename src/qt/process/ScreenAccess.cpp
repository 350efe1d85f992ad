#include "ScreenAccess.h"

namespace jostl {

ScreenAccess ChooseScreenAccess(std::string_view qtPlatform, std::string_view xdgSessionType,
                                std::string_view waylandDisplay) {
    if (qtPlatform.starts_with("wayland")) return ScreenAccess::Portal;
    if (qtPlatform != "xcb") return ScreenAccess::Display;
    // A session manager's word counts first: an X11 session may still have a
    // WAYLAND_DISPLAY left over from a nested compositor.
    if (xdgSessionType == "wayland") return ScreenAccess::Portal;
    if (xdgSessionType == "x11") return ScreenAccess::Display;
    return waylandDisplay.empty() ? ScreenAccess::Display : ScreenAccess::Portal;
}

}  // namespace jostl
