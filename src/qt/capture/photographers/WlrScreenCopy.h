#pragma once
#include <QImage>

#include <chrono>
#include <memory>

#include "capture/photographers/DesktopGrabber.h"

// wlroots compositors (sway, Hyprland, river, labwc, …): every output copied
// into shared memory through the screencopy protocol, on a connection of the
// program's own to the session's compositor, so it serves natively and
// through Xwayland alike. No file, no question to the user.
class WlrScreenCopy : public DesktopGrabber {
public:
    explicit WlrScreenCopy(std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~WlrScreenCopy() override;

    // The compositor offers screencopy, shared memory and at least one output.
    bool CanServe() override;
    QImage Photograph() override;

    struct Connection;

private:
    std::chrono::milliseconds patience_;
    std::unique_ptr<Connection> connection_;
};
