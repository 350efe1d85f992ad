#pragma once
#include <QImage>

#include <functional>
#include <memory>

#include "capture/ScreenCapture.h"
#include "process/PhotographRefusals.h"
#include "process/ScreenAccess.h"

// The way in a Wayland session: the desktop is photographed once, before any
// window of the program exists (so none is in the picture), and the dialog is
// drawn on the picture where the real one would have stood.

// The way this session allows, from Qt's platform and the session's variables.
jostl::ScreenAccess SessionScreenAccess();

// Null where the session lets the program read the screen itself.
std::unique_ptr<ScreenCapture> MakePictureCapture();

// The way with the desktop photographed by `photograph`, which throws
// jostl::ScreenPhotographError when there is no picture.
std::unique_ptr<ScreenCapture> MakePictureCapture(std::function<QImage()> photograph);
