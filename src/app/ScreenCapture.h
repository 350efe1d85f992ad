#pragma once
#include <QImage>

#include <memory>

class QWidget;

// Photographs the whole screen a window is on, every window on it included,
// in device pixels, in the premultiplied 32-bit format of Qt's raster backing
// stores (the alpha byte may be anything: paint with CompositionMode_Source).
// One implementation per platform, chosen by MakeScreenCapture.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual QImage Capture(const QWidget& onScreen) = 0;
};

// X11 shared memory where the X server offers it, otherwise Qt's own grab.
std::unique_ptr<ScreenCapture> MakeScreenCapture();

// Qt's portable grab of the root window, through the display connection.
QImage GrabWithQt(const QWidget& onScreen);
