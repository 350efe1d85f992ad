// Linked into the benchmark's builds only: takes the desktop's photograph one
// given way (wlr, kwin or portal), as the program does at start, and prints
//   picture <CLOCK_MONOTONIC ns> <width> <height>   or   cannot
#include <QApplication>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <exception>
#include <memory>

#include "capture/photographers/DesktopPhotograph.h"
#include "capture/photographers/KWinScreenShot.h"
#include "capture/photographers/PortalScreenshot.h"
#include "capture/photographers/WlrScreenCopy.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* way = argc > 1 ? argv[1] : "";
    QImage picture;
    try {
        if (std::strcmp(way, "wlr") == 0) {
            WlrScreenCopy grabber;
            if (grabber.CanServe()) picture = grabber.Photograph();
        } else if (std::strcmp(way, "kwin") == 0) {
            KWinScreenShot grabber;
            if (grabber.CanServe()) picture = grabber.Photograph();
        } else if (std::strcmp(way, "portal") == 0) {
            picture = PhotographThroughPortal();
        }
    } catch (const std::exception&) {
        picture = QImage();  // no picture this way: reported as such
    }
    if (picture.isNull()) {
        std::printf("cannot\n");
        return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("picture %lld %d %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, picture.width(),
                picture.height());
    return 0;
}
