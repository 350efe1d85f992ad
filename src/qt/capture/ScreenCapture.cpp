#include "capture/ScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>


QScreen* ScreenCapture::DialogScreen() const { return QGuiApplication::primaryScreen(); }


bool ScreenCapture::CaptureAsBackground(const QWidget&, const QWidget&) { return false; }

QImage ScreenCapture::Piece(const QRect&) { return {}; }

bool ScreenCapture::DrawOnPicture(const QImage&) { return false; }

QImage GrabWithQt(const QWidget& onScreen) {
    QScreen* screen = onScreen.screen();
    if (!screen) return {};
    // The pixmap is raster-backed: toImage() shares its pixels, and once the
    // pixmap is gone the conversion to the backing store's format happens in place.
    QImage image = screen->grabWindow(0).toImage();
    image.setDevicePixelRatio(1.0);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}
