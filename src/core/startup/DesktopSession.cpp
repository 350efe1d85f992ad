/*
 * Picks how the screen is read from Qt's platform name and the session variables. It also builds
 * the sentences shown to the user when a screenshot fails on Wayland or KDE Plasma.
 */
#include "DesktopSession.h"

namespace jostl {

ScreenAccess ChooseScreenAccess(std::string_view qtPlatform, std::string_view xdgSessionType,
                                std::string_view waylandDisplay) {
    // Any Qt Wayland platform, such as "wayland" or "wayland-egl", means the compositor owns the
    // screen.
    if (qtPlatform.starts_with("wayland")) return ScreenAccess::Portal;
    // Platforms other than xcb, offscreen for example, keep Display without looking at the
    // session.
    if (qtPlatform != "xcb") return ScreenAccess::Display;
    // A session manager's word counts first: an X11 session may still have a
    // WAYLAND_DISPLAY left over from a nested compositor.
    if (xdgSessionType == "wayland") return ScreenAccess::Portal;
    if (xdgSessionType == "x11") return ScreenAccess::Display;
    // With no session type given, a set WAYLAND_DISPLAY means xcb is running through Xwayland
    // under a compositor.
    return waylandDisplay.empty() ? ScreenAccess::Display : ScreenAccess::Portal;
}

std::string AllowScreenshotsAgain(std::string_view command) {
    return "To allow it again, run \u201c" + std::string(command) + "\u201d in a terminal.";
}

std::string JokeAsLinkOnKde(std::string_view installed, std::string_view joke, bool installedThere) {
    const std::string lead = "On KDE Plasma only the installed " + std::string(installed) + " may do so";
    // Program missing: the sentence tells how to install it and link the joke to it. Otherwise the
    // program is present, and only KDE's listing is pending.
    if (!installedThere)
        return lead + ", and it is not installed: install the jostl package, then make the joke a link to it (ln -s " +
               std::string(installed) + " ~/bin/" + std::string(joke) + ").";
    return lead + ", and KDE has not listed it yet: log out and back in, then start " + std::string(joke) + " again.";
}

std::string KdePictureStaysInItsSession() {
    return "On KDE Plasma the picture is shown only on the display of KWin's own session, and this display is "
           "another.";
}

}  // namespace jostl
