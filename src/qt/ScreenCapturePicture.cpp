#include "ScreenCapturePicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <utility>

#include "joke/DialogFrame.h"
#include "DrawnDialog.h"
#include "DesktopPhotograph.h"

namespace {

class PictureCapture : public ScreenCapture {
public:
    explicit PictureCapture(std::function<QImage()> photograph) : photograph_(std::move(photograph)) {}

    void PhotographBeforeWindows() override { desktop_ = photograph_(); }
    bool PhotographsDialogWindow() const override { return false; }

    // The dialog window's screen cut out of the photograph, in device pixels,
    // with the dialog drawn at the window's outer bounds.
    QImage Capture(const QWidget& dialog) override {
        const QScreen* screen = dialog.screen();
        if (!screen || desktop_.isNull()) return {};
        const QRect s = screen->geometry();
        const QRect d = screen->virtualGeometry();
        const jostl::Rect part = jostl::ScreenInPicture({s.x(), s.y(), s.width(), s.height()},
                                                          {d.x(), d.y(), d.width(), d.height()},
                                                          {desktop_.width(), desktop_.height()});
        // Handed out once: where the photograph is just this screen, it is
        // drawn on in place rather than copied.
        const QRect cut(part.left, part.top, part.width, part.height);
        QImage picture = cut == desktop_.rect() ? std::exchange(desktop_, QImage()) : desktop_.copy(cut);
        if (picture.isNull()) return {};
        // The backdrop paints the picture one to one in its device pixels; at a
        // scale Qt rounds up (1.5 drawn as 2) the compositor's pixels are not those.
        const QSize device = (QSizeF(s.size()) * screen->devicePixelRatio()).toSize();
        if (picture.size() != device && !device.isEmpty())
            picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&picture);
        painter.scale(qreal(picture.width()) / s.width(), qreal(picture.height()) / s.height());
        painter.translate(-s.topLeft());
        const QRect outer = dialog.frameGeometry();
        PaintDrawnDialog(painter, dialog, {outer.x(), outer.y(), outer.width(), outer.height()});
        painter.end();
        return picture;
    }

private:
    std::function<QImage()> photograph_;
    QImage desktop_;
};

}  // namespace

jostl::ScreenAccess SessionScreenAccess() {
    return jostl::ChooseScreenAccess(QGuiApplication::platformName().toStdString(),
                                     qgetenv("XDG_SESSION_TYPE").toStdString(), qgetenv("WAYLAND_DISPLAY").toStdString());
}

std::unique_ptr<ScreenCapture> MakePictureCapture() {
    if (SessionScreenAccess() != jostl::ScreenAccess::Portal) return nullptr;
    return MakePictureCapture([] { return PhotographDesktop(); });
}

std::unique_ptr<ScreenCapture> MakePictureCapture(std::function<QImage()> photograph) {
    return std::make_unique<PictureCapture>(std::move(photograph));
}
