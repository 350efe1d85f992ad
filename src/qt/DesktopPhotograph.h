#pragma once
#include <QImage>

#include <memory>
#include <vector>

// The photograph of the whole desktop taken at start in a Wayland session,
// before any window of the program exists. One grabber per way of taking it,
// tried in a fixed order: the first that can serve and gives a picture wins.

// One way of photographing the desktop.
class DesktopGrabber {
public:
    virtual ~DesktopGrabber() = default;
    // Whether this way exists in the session (the compositor offers it).
    virtual bool CanServe() = 0;
    // The whole desktop, in the form PhotographThroughPortal returns: opaque,
    // ARGB32_Premultiplied, covering every screen's logical place at one
    // scale (device pixels where the screens have them). Null when this way
    // failed: the next one is tried.
    virtual QImage Photograph() = 0;
};

// The ways in their order: wlroots' screencopy, KWin's screenshot interface,
// the desktop portal.
std::vector<std::unique_ptr<DesktopGrabber>> DesktopGrabbers();

// The first picture the grabbers give, in their order. Throws
// jostl::ScreenPhotographError when none gives one.
QImage PhotographDesktop(const std::vector<std::unique_ptr<DesktopGrabber>>& grabbers);
QImage PhotographDesktop();
