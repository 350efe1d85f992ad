#pragma once
// What the joke says where no way gave it a photograph of the screen.
#include <stdexcept>
#include <string>
#include <string_view>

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
