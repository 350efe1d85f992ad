#pragma once
#include <QRect>

// Where the session's compositor puts and focuses a new window: its active
// output (sway: the focused workspace's; KWin: the active screen), in the
// desktop's logical coordinates. Empty where it cannot tell (no layer shell,
// as on GNOME). A full-screen window opened elsewhere gets no keyboard on
// sway, and through Xwayland it cannot choose its output at all.
QRect ActiveOutput();
