/*
 * Builds the sentences the user reads after a screen photograph is refused: how to reset a denied
 * answer, and the two KDE Plasma cases where KWin gives its picture only to the installed program
 * or only on its own session's display. Each one joins its arguments into a plain string.
 */
#include "PhotographRefusals.h"

namespace jostl {

std::string AllowScreenshotsAgain(std::string_view command) {
    return "To allow it again, run \u201c" + std::string(command) + "\u201d in a terminal.";
}

// installedThere chooses between advice to install and link and advice to log in again.
std::string JokeAsLinkOnKde(std::string_view installed, std::string_view joke, bool installedThere) {
    const std::string lead = "On KDE Plasma only the installed " + std::string(installed) + " may do so";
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
