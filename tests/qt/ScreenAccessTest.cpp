#include "process/ScreenAccess.h"

#include <gtest/gtest.h>

using namespace jostl;

TEST(ChooseScreenAccess, TheSessionDecidesNotQtsPlatform) {
    struct Case { const char* platform; const char* sessionType; const char* waylandDisplay; ScreenAccess access; };
    const Case cases[] = {
        {"wayland", "wayland", "wayland-0", ScreenAccess::Portal},
        {"wayland", "", "", ScreenAccess::Portal},               // Qt on Wayland can read nothing else
        {"wayland-egl", "", "wayland-0", ScreenAccess::Portal},
        {"xcb", "wayland", "wayland-0", ScreenAccess::Portal},   // Xwayland: the root window holds no pixels
        {"xcb", "", "wayland-1", ScreenAccess::Portal},          // no session manager, a compositor all the same
        {"xcb", "x11", "", ScreenAccess::Display},
        {"xcb", "x11", "wayland-1", ScreenAccess::Display},      // a nested compositor inside an X11 session
        {"xcb", "", "", ScreenAccess::Display},
        {"xcb", "tty", "", ScreenAccess::Display},
        {"offscreen", "wayland", "wayland-0", ScreenAccess::Display},  // no real screen: Qt's own grab
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreenAccess(c.platform, c.sessionType, c.waylandDisplay), c.access)
            << c.platform << " / " << c.sessionType << " / " << c.waylandDisplay;
}
