#pragma once
#include <QImage>

#include <memory>

class QRect;
class QWidget;

// Photographs the whole screen a window is on, every window on it included,
// in device pixels, in the premultiplied 32-bit format of Qt's raster backing
// stores (the alpha byte may be anything: paint with CompositionMode_Source).
// One implementation per platform, chosen by MakeScreenCapture.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual QImage Capture(const QWidget& onScreen) = 0;

    // Keeps the photograph in the display server and makes it the background
    // of surface's native window, which the server then draws by itself: the
    // program never holds the picture. False where the platform cannot; then
    // Capture is the way.
    virtual bool CaptureAsBackground(const QWidget& onScreen, const QWidget& surface);
    // A piece of the picture kept by CaptureAsBackground, in device pixels
    // relative to the screen, in Capture's format. Null outside it.
    virtual QImage Piece(const QRect& device);
};

// On X11 the server's own copy or shared memory, otherwise Qt's own grab.
std::unique_ptr<ScreenCapture> MakeScreenCapture();

// Qt's portable grab of the root window, through the display connection.
QImage GrabWithQt(const QWidget& onScreen);
