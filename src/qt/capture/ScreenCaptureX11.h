#pragma once
#include <memory>

#include "capture/ScreenCapture.h"

// Keeps the picture in the X server as a pixmap shown as a window background
// where it can; otherwise reads the root window through MIT-SHM into one
// shared-memory segment that becomes the image itself: no copy through the X
// socket and none in the program. Null when the program is not on an X11
// display.
std::unique_ptr<ScreenCapture> MakeX11Capture();
