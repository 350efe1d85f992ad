#pragma once

// KWin looks its grants up in KDE's application index: each user's own
// cache, rebuilt lazily, so right after the package was installed it may not
// list the package's .desktop file yet (nor can the package rebuild a user's
// cache). One builder runs: the one whose cache the user has (Plasma 5's or
// 6's), else the newest there is, a few seconds at most. True when it ran to
// its end in time.
bool RebuildApplicationIndex();
