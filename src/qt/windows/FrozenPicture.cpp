/*
 * Implements both ways of showing a frozen picture. KeepPictureInServer tries the server-side
 * surface and undoes everything when the capture fails. PaintFrozenPicture draws a picture the
 * window holds, in device pixels.
 */
#include "windows/FrozenPicture.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "capture/ScreenCapture.h"
#include "windows/DesktopSurface.h"

DesktopSurface* KeepPictureInServer(QWidget& window, ScreenCapture& capture, const QWidget& onScreen,
                                    const std::vector<QWidget*>& carried) {
    auto* surface = new DesktopSurface(&window, carried);
    if (capture.CaptureAsBackground(onScreen, *surface)) return surface;
    // Released first so the carried controls return to the window; deleting the surface would
    // otherwise delete them as its children.
    surface->Release();
    delete surface;
    return nullptr;
}

void PaintFrozenPicture(QPainter& painter, const QWidget& window, const QImage& picture) {
    const qreal dpr = window.devicePixelRatioF();
    // Undoes the device-pixel ratio so that one picture pixel lands on one device pixel. For
    // example, at ratio 2 a 100x50 window is a 200x100 device.
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    // A straight copy: the picture's alpha byte is whatever the display left there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
    const QRect device(QPoint(0, 0), (QSizeF(window.size()) * dpr).toSize());
    // Fills whatever the picture does not cover with the window colour. For example, a 200x100
    // device with a 200x80 picture leaves the bottom 20 rows.
    for (const QRect& bare : QRegion(device).subtracted(QRegion(picture.rect())))
        painter.fillRect(bare, window.palette().color(QPalette::Window));
}
