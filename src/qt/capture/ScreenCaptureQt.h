#pragma once
#include "capture/ScreenCapture.h"

// Qt's portable grab, for platforms the other ways don't serve (offscreen).
class ScreenCaptureQt : public ScreenCapture {
public:
    QImage Capture(const QWidget& onScreen) override { return GrabWithQt(onScreen); }
    std::unique_ptr<ScreenCapture> ForAnotherScreen() const override { return std::make_unique<ScreenCaptureQt>(); }
};
