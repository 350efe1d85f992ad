#pragma once
#include <QImage>

#include <memory>
#include <vector>

#include "capture/photographers/DesktopGrabber.h"

// The photograph of the whole desktop taken at start in a Wayland session,
// before any window of the program exists. One grabber per way of taking it,
// tried in a fixed order: the first that can serve and gives a picture wins.

// The ways in their order: wlroots' screencopy, KWin's screenshot interface,
// the desktop portal.
std::vector<std::unique_ptr<DesktopGrabber>> DesktopGrabbers();

// The first picture the grabbers give, in their order. Throws
// jostl::ScreenPhotographError when none gives one.
QImage PhotographDesktop(const std::vector<std::unique_ptr<DesktopGrabber>>& grabbers);
QImage PhotographDesktop();
