#include "capture/photographers/DesktopPhotograph.h"

#include "capture/photographers/KWinScreenShot.h"
#include "capture/photographers/PortalScreenshot.h"
#include "capture/photographers/WlrScreenCopy.h"
#include "process/PhotographRefusals.h"

namespace {

// The portal last: it is everywhere, but it may ask the user, and its
// wlroots and KDE backends put the pointer into the picture.
class PortalGrabber : public DesktopGrabber {
public:
    bool CanServe() override { return true; }
    QImage Photograph() override { return PhotographThroughPortal(); }
};

}  // namespace

std::vector<std::unique_ptr<DesktopGrabber>> DesktopGrabbers() {
    std::vector<std::unique_ptr<DesktopGrabber>> grabbers;
    grabbers.push_back(std::make_unique<WlrScreenCopy>());
    grabbers.push_back(std::make_unique<KWinScreenShot>());
    grabbers.push_back(std::make_unique<PortalGrabber>());
    return grabbers;
}

QImage PhotographDesktop(const std::vector<std::unique_ptr<DesktopGrabber>>& grabbers) {
    for (const auto& grabber : grabbers) {
        if (!grabber->CanServe()) continue;
        QImage picture = grabber->Photograph();
        if (!picture.isNull()) return picture;
    }
    throw jostl::ScreenPhotographError();
}

QImage PhotographDesktop() { return PhotographDesktop(DesktopGrabbers()); }
