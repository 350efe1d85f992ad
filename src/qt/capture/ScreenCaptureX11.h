#pragma once
#include <memory>

#include "capture/ScreenCapture.h"

// Keeps the picture in the X server as a pixmap shown as a window background
// where it can; otherwise reads the root window through MIT-SHM into one
// shared-memory segment that becomes the image itself: no copy through the X
// socket and none in the program. Null when the program is not on an X11
// display.
std::unique_ptr<ScreenCapture> MakeX11Capture();

class QImage;
class QWidget;

// Makes `picture` (device pixels, as the window paints it) the background of
// the X window of `window`, before it is shown: the server then fills the
// window with it the moment it maps, where it would otherwise show a black
// or stale frame until the program's first paint arrives. False where the
// window is not an X window of a depth the picture fits.
bool SetBackgroundPicture(const QWidget& window, const QImage& picture);
