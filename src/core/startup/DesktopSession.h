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

#include <stdexcept>
#include <string>

namespace jostl {

// No way gave a photograph of the screen: no screencopy or KWin to copy it,
// and from the portal no session bus, no portal, no screenshot interface, a
// refusal or no answer in time. `remedy`, where the desktop has a known way
// out, is one more sentence on it.
class ScreenPhotographError : public std::runtime_error {
public:
    explicit ScreenPhotographError(std::string_view remedy = {})
        : std::runtime_error(std::string("This desktop does not let programs photograph the screen.") +
                             (remedy.empty() ? "" : " ") + std::string(remedy)) {}
};

// The sentence after a Deny that the desktop portal keeps: `command` resets
// its answer.
std::string AllowScreenshotsAgain(std::string_view command);

// The sentence where KWin grants its picture only to the installed program,
// for the joke named `joke`: where that program is missing, how to install it
// and make the joke a link; where it runs (a link, or a copy handed over) and
// is still refused, that KDE has yet to list it.
std::string JokeAsLinkOnKde(std::string_view installed, std::string_view joke, bool installedThere);

// The sentence where KWin would give its picture to a program whose display
// is not KWin's own session's.
std::string KdePictureStaysInItsSession();

}  // namespace jostl
