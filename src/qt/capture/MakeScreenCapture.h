#pragma once
#include <memory>

#include "capture/ScreenCapture.h"

// The way this session allows, tried in a fixed order: a Wayland desktop's
// photograph with the dialog drawn on it, the X server's own copy, Qt's grab
// (platforms without a real screen, such as offscreen).
std::unique_ptr<ScreenCapture> MakeScreenCapture();
