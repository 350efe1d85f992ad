#pragma once
#include <QRect>

// Where the session's compositor puts and focuses a new window: its active
// output (sway: the focused workspace's; KWin: the active screen; GNOME: the
// monitor of the pointer and focus, told by a window of one clear pixel), in
// the desktop's logical coordinates. Empty where it cannot tell. A
// full-screen window opened elsewhere gets no keyboard on sway, and through
// Xwayland it cannot choose its output at all.
QRect ActiveOutput();
