#pragma once
// What an X window manager does with the dialog: the frame it draws around
// it, and when it makes it the active window.
#include <QMargins>

#include <optional>

class QWidget;

// The frame a window manager will draw around a window, asked before the
// window is mapped, so the window can be mapped in its final size at once.
// Nothing when there is no window manager, it does not answer, or the
// platform has no such request.
std::optional<QMargins> RequestFrameExtents(QWidget& window);

// Whether a window manager runs that activates windows, and so draws a new
// window's caption as the active one's some time after it is mapped.
bool WindowManagerActivates();
// Whether the window manager names `window` the active one.
bool ActiveWindowIs(const QWidget& window);
// Whether an X event is a change of the window the manager names active.
bool IsActiveWindowChange(const void* xcbEvent);
