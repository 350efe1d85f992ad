#pragma once
class QWidget;

// Asks the window manager for a caption bar and a border only: no window
// menu, minimise or maximise box (nor close box, which the window's flags
// already leave out). Qt's own hint names the allowed functions but no
// decorations, and then managers draw every icon. Sizeable windows keep their
// resize handles. Call before the window is shown; no effect outside X11.
void ShowCaptionOnly(QWidget& window, bool sizeable);
