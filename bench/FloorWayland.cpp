// The floor in a wlroots Wayland session (sway): the least a frozen-screen
// program has to do where no program may read the screen once it has a
// window. It has the compositor copy the desktop into its memory before any
// window (screencopy, the way the joke takes there), then shows one
// full-screen window painting that copy with the dialog's face drawn on it,
// and one button at the first joke button's home. bench/startup.py runs it
// beside the joke; the probe reports it ready once the button ("ButtonA") has
// painted.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cstdio>

#include "capture/photographers/WlrScreenCopy.h"
#include "base/StartupMarks.h"
#include "joke/DialogFrame.h"
#include "joke/JumpTables.h"

namespace {

class Cover : public QWidget {
public:
    explicit Cover(QImage picture) : picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        startup_marks::Mark("backdrop");
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture_);
        const jostl::Rect d = jostl::CentredDialog({0, 0, width(), height()});
        painter.fillRect(d.left, d.top, d.width, d.height, palette().color(QPalette::Window));
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    WlrScreenCopy grabber;
    QImage picture = grabber.CanServe() ? grabber.Photograph() : QImage();
    if (picture.isNull()) {
        std::fprintf(stderr, "floor_wayland: the compositor offers no screencopy\n");
        return 1;
    }
    startup_marks::Mark("photographed");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Cover cover(std::move(picture));
    const jostl::Rect dialog = jostl::CentredDialog({0, 0, screen.width(), screen.height()});
    const jostl::Size size{75, 25};
    const jostl::Point home = jostl::ComputeHomePositions(dialog, {size, size, size}, size).joke[jostl::ButtonA];
    QPushButton button(QStringLiteral("Yes!"), &cover);
    button.setObjectName(QStringLiteral("ButtonA"));
    button.setGeometry(home.left, home.top, size.width, size.height);
    cover.showFullScreen();
    return app.exec();
}
