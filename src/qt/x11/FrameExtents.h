#pragma once
// What an X window manager does with the dialog: the frame it draws around
// it, when it makes it the active window, and when a compositor shows it.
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

// The frame the window manager draws around the mapped `window` now, in
// device pixels; nothing without a frame or off X11.
std::optional<QMargins> FrameExtentsNow(const QWidget& window);

// Whether the window manager has taken `window` in: it names its state, and
// its frame where it tells frames at all.
bool WindowFramed(const QWidget& window);
// Whether an X event is a change of what says so for `window`.
bool IsFramingChange(const void* xcbEvent, const QWidget& window);

// Whether a compositing manager draws the screen of `window`: then what a
// window paints reaches the screen a frame or more later, perhaps faded in.
bool ScreenComposited(const QWidget& window);
// Whether the screen shows the client area of `window` exactly as the window
// holds it: a compositor has drawn its last paint, fully opaque. True where
// the question cannot be asked.
bool ScreenShows(const QWidget& window);
