#pragma once
#include <QImage>

// One way of photographing the whole desktop in a Wayland session, before any
// window of the program exists. DesktopPhotograph.h tries them in order.
class DesktopGrabber {
public:
    virtual ~DesktopGrabber() = default;
    // Whether this way exists in the session (the compositor offers it).
    virtual bool CanServe() = 0;
    // The whole desktop, in the form PhotographThroughPortal returns: opaque,
    // ARGB32_Premultiplied, covering every screen's logical place at one
    // scale (device pixels where the screens have them). Null when this way
    // failed: the next one is tried. Throws jostl::ScreenPhotographError
    // where no later way may serve either.
    virtual QImage Photograph() = 0;
};
