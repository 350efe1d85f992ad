// The floor on X11: the least any frozen-screen program has to do, written
// plainly with Qt and xcb. It shows a dialog-sized window and waits for its
// paint, copies the root window once into a pixmap inside the X server, and
// maps a full-screen override-redirect window whose background is that
// pixmap, with one button at the first joke button's home. The benchmark
// (bench/startup.py) runs it beside the joke; the probe reports it ready once
// the button ("ButtonA") has painted.
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include "base/StartupMarks.h"
#include "joke/DialogFrame.h"
#include "joke/JumpTables.h"

namespace {

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A native window Qt never paints: the server draws it from its background
// pixmap. Qt needs a top-level of its own around it, whose backing store its
// native children (the button) paint in.
class Surface : public QWidget {
public:
    explicit Surface(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override { startup_marks::Mark("backdrop"); }
};

class Cover : public QWidget {
public:
    Cover() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    Surface surface{this};

protected:
    void paintEvent(QPaintEvent*) override {}
};

class Dialog : public QWidget {
public:
    Dialog() {
        setObjectName(QStringLiteral("Dialog"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const jostl::Rect r = jostl::CentredDialog({screen.x(), screen.y(), screen.width(), screen.height()});
        setGeometry(r.left, r.top, r.width, r.height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (frozen_) return;
        frozen_ = true;
        // Queued: the paint reaches the server before the copy is asked for.
        QMetaObject::invokeMethod(this, [this] { Freeze(); }, Qt::QueuedConnection);
    }

private:
    void Freeze() {
        startup_marks::Mark("dialog");
        xcb_connection_t* c = Connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const QRect geometry = QGuiApplication::primaryScreen()->geometry();
        const auto width = std::uint16_t(geometry.width()), height = std::uint16_t(geometry.height());
        const xcb_pixmap_t picture = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, picture, screen->root, width, height);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
        xcb_create_gc(c, gc, picture, XCB_GC_SUBWINDOW_MODE, &mode);
        xcb_copy_area(c, screen->root, picture, gc, 0, 0, 0, 0, width, height);
        xcb_free_gc(c, gc);

        cover_.setGeometry(geometry);
        cover_.surface.setGeometry(cover_.rect());
        const auto window = static_cast<xcb_window_t>(cover_.surface.winId());
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &picture);
        xcb_free_pixmap(c, picture);  // the window holds it now

        const jostl::Rect dialog = jostl::CentredDialog({0, 0, geometry.width(), geometry.height()});
        auto* button = new QPushButton(QStringLiteral("Yes!"), &cover_.surface);
        button->setObjectName(QStringLiteral("ButtonA"));
        button->setGeometry(0, 0, 75, 25);
        const jostl::Size size{75, 25};
        const jostl::Point home = jostl::ComputeHomePositions(dialog, {size, size, size}, size).joke[jostl::ButtonA];
        button->move(home.left, home.top);
        button->setAttribute(Qt::WA_NativeWindow);  // as the joke's buttons: the server shows the picture where it leaves
        startup_marks::Mark("photograph");
        cover_.show();
    }

    bool frozen_ = false;
    Cover cover_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Dialog dialog;
    dialog.show();
    return app.exec();
}
