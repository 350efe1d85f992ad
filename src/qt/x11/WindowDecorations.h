#pragma once
// What the program's windows ask of the X window manager and the display:
// their decorations, how they are handled and what may stand above them.
class QWidget;

// Asks the window manager for a caption bar and a border only: no window
// menu, minimise or maximise box (nor close box, which the window's flags
// already leave out). Qt's own hint names the allowed functions but no
// decorations, and then managers draw every icon. Sizeable windows keep their
// resize handles. Call before the window is shown; no effect outside X11.
void ShowCaptionOnly(QWidget& window, bool sizeable);

// Asks to be handled as a dialog: tiling window managers float it at its own
// size and place instead of tiling it. Before the window is shown.
void AskToFloat(QWidget& window);
// Asks compositors that offer a way not to shadow the window: a shadow would
// be photographed with it. Before the window is shown.
void AskForNoShadow(QWidget& window);

// Asks task bars and pagers to leave `window` out: a cover is part of the
// joke's one window, not a window of its own. The window manager drops the
// state when it withdraws a window, so this goes before every map of it; no
// effect outside X11.
void SkipTaskBar(QWidget& window);

// Asks the window manager to iconify `window`, as ICCCM says: some (IceWM)
// do not for the toolkit's request on a full-screen window. No effect
// outside X11.
void AskToIconify(const QWidget& window);

// From now on, whenever a notification bubble (an override-redirect window of
// the notification type, which no window manager stacks) appears or is raised
// above this program's shown full-screen windows, it is put just below the
// lowest of them: it shows again once they are minimised or gone. Only where
// a compositor draws the screen of `window`: elsewhere the daemons raise a
// covered bubble again at once. No effect outside X11.
void KeepNotificationsBelowFullScreen(const QWidget& window);
