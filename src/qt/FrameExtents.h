#pragma once
#include <QMargins>

#include <optional>

class QWidget;

// The frame a window manager will draw around a window, asked before the
// window is mapped, so the window can be mapped in its final size at once.
// Nothing when there is no window manager, it does not answer, or the
// platform has no such request.
std::optional<QMargins> RequestFrameExtents(QWidget& window);
