#include "capture/ScreenCapturePicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <utility>

#include "capture/DrawnDialog.h"
#include "capture/photographers/DesktopPhotograph.h"
#include "joke/DialogFrame.h"
#include "wayland/ActiveOutput.h"

namespace {

class PictureCapture : public ScreenCapture {
public:
    explicit PictureCapture(std::function<QImage()> photograph) : photograph_(std::move(photograph)) {}
    // Another monitor's part of the same photograph, with no dialog on it.
    explicit PictureCapture(QImage desktop) : desktop_(std::move(desktop)), drawsDialog_(false) {}

    void PhotographBeforeWindows() override {
        desktop_ = photograph_();
        // With one monitor there is no other place for the dialog.
        if (QGuiApplication::screens().size() > 1) active_ = ActiveOutput();
    }
    bool PhotographsDialogWindow() const override { return false; }

    // Where the compositor will put the backdrop and give it the keyboard.
    QScreen* DialogScreen() const override {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (QScreen* s : screens)
            if (!active_.isEmpty() && s->geometry() == active_) return s;
        for (QScreen* s : screens)
            if (!active_.isEmpty() && s->geometry().contains(active_.center())) return s;
        return ScreenCapture::DialogScreen();
    }

    std::unique_ptr<ScreenCapture> ForAnotherScreen() const override {
        if (!ShowsEveryScreen()) return nullptr;
        return std::make_unique<PictureCapture>(desktop_);
    }

    const QImage* EveryScreen() const override { return ShowsEveryScreen() ? &desktop_ : nullptr; }
    // The dialog's part was cut before.
    void EveryScreenTaken() override { desktop_ = QImage(); }

    // The window's screen cut out of the photograph, in device pixels, with
    // the dialog drawn at the window's outer bounds where this is the
    // dialog's screen.
    QImage Capture(const QWidget& onScreen) override {
        const QScreen* screen = onScreen.screen();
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
        // Another monitor's capture serves one cover, once.
        if (!drawsDialog_) desktop_ = QImage();
        if (picture.isNull()) return {};
        // The window paints the picture one to one in its device pixels; at a
        // scale Qt rounds up (1.5 drawn as 2) the compositor's pixels are not those.
        const QSize device = (QSizeF(s.size()) * screen->devicePixelRatio()).toSize();
        if (picture.size() != device && !device.isEmpty())
            picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!drawsDialog_) return picture;
        QPainter painter(&picture);
        painter.scale(qreal(picture.width()) / s.width(), qreal(picture.height()) / s.height());
        painter.translate(-s.topLeft());
        const QRect outer = onScreen.frameGeometry();
        PaintDrawnDialog(painter, onScreen, {outer.x(), outer.y(), outer.width(), outer.height()});
        painter.end();
        return picture;
    }

private:
    // A photograph of the whole desktop, not just of one screen (some
    // portals take that): only then has it the other monitors' parts.
    bool ShowsEveryScreen() const {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || desktop_.isNull()) return false;
        const QRect d = screen->virtualGeometry();
        return jostl::PictureShowsDesktop({d.x(), d.y(), d.width(), d.height()}, {desktop_.width(), desktop_.height()});
    }

    std::function<QImage()> photograph_;
    QImage desktop_;
    QRect active_;  // the compositor's active output; empty where unknown
    bool drawsDialog_ = true;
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
