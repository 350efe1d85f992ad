#pragma once
#include <QImage>

#include <memory>

#include "windows/MonitorCover.h"

// The other monitors' covers as overlays of the compositor (the layer shell
// of wlroots and KWin), on a connection of the program's own, so natively and
// through Xwayland alike: sway leaves two full-screen windows shown together
// both unmapped, and through Xwayland a window cannot choose its monitor.
// Each shows its monitor's part of `desktop`, the photograph of the whole
// desktop, at that monitor's scale. Null where the compositor has no layer
// shell, or its monitors are not those of `desktop` and `dialogScreen`.
std::unique_ptr<MonitorCovers> MakeWaylandCovers(const QImage& desktop, const QScreen* dialogScreen, QWidget* owner);
