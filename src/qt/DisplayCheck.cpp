#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace {

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The toolkit goes to X when told so, or when told nothing in a session that
// is not a Wayland one. A list with a fallback is left to the toolkit.
bool UsesX11() {
    const std::string_view platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty()) return platform.substr(0, 3) == "xcb" && platform.find(';') == std::string_view::npos;
    return Env("XDG_SESSION_TYPE") != "wayland" && Env("WAYLAND_DISPLAY").empty();
}

}  // namespace

std::optional<std::string> DisplayProblem() {
    if (!UsesX11()) return std::nullopt;
    const std::string_view display = Env("DISPLAY");
    if (display.empty()) return std::string("JOSTL: no display to open: DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (!failed) return std::nullopt;
    return "JOSTL: cannot open display \"" + std::string(display) + "\"";
}
