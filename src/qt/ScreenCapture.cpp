#include "ScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "ScreenCapturePicture.h"
#include "ScreenCaptureX11.h"

namespace {
class QtScreenCapture : public ScreenCapture {
public:
    QImage Capture(const QWidget& onScreen) override { return GrabWithQt(onScreen); }
    std::unique_ptr<ScreenCapture> ForAnotherScreen() const override { return std::make_unique<QtScreenCapture>(); }
};
}  // namespace

bool ScreenCapture::CaptureAsBackground(const QWidget&, const QWidget&) { return false; }

QImage ScreenCapture::Piece(const QRect&) { return {}; }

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

std::unique_ptr<ScreenCapture> MakeScreenCapture() {
    if (auto picture = MakePictureCapture()) return picture;
    if (auto x11 = MakeX11Capture()) return x11;
    return std::make_unique<QtScreenCapture>();
}
