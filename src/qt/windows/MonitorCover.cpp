#include "windows/MonitorCover.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <set>

#include "capture/ScreenCapture.h"
#include "windows/DesktopSurface.h"
#include "windows/FrozenPicture.h"
#include "windows/WaylandCovers.h"
#include "x11/WindowDecorations.h"
#include "x11/XcbPicture.h"

TMonitorCover::TMonitorCover(QScreen* screen, std::unique_ptr<ScreenCapture> capture, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), screen_(screen), capture_(std::move(capture)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The keyboard stays with the backdrop: a window manager that asks gives
    // the cover none, not even for a click.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    if (owner) setWindowTitle(owner->windowTitle());
    setScreen(screen);
    setGeometry(screen->geometry());
    // Its monitor unplugged, the cover would land on another one's picture.
    connect(screen, &QObject::destroyed, this, &QWidget::hide);
}

TMonitorCover::~TMonitorCover() = default;

void TMonitorCover::Capture() {
    if (capture_->KeepsPictureInServer()) surface_ = KeepPictureInServer(*this, *capture_, *this);
    if (!surface_) picture_ = capture_->Capture(*this);
}

void TMonitorCover::ShowCover() {
    if (!screen_ || (isVisible() && !isMinimized())) return;
    setGeometry(screen_->geometry());
    // Filled with its picture as it maps: never a black frame first.
    if (!surface_ && !backgroundOffered_) {
        backgroundOffered_ = true;
        SetBackgroundPicture(*this, picture_);  // elsewhere the first paint shows it
    }
    if (!isVisible()) SkipTaskBar(*this);
    // Full screen, but not asked to be activated as showFullScreen() would:
    // the keyboard is the backdrop's.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    setVisible(true);
}

void TMonitorCover::resizeEvent(QResizeEvent*) {
    if (surface_) surface_->setGeometry(rect());
}

void TMonitorCover::paintEvent(QPaintEvent*) {
    if (surface_) return;
    QPainter painter(this);
    PaintFrozenPicture(painter, *this, picture_);
}

void TMonitorCover::mousePressEvent(QMouseEvent* event) { emit Clicked(event->globalPosition().toPoint()); }

// Keys that reach a cover all the same are the backdrop's.
void TMonitorCover::keyPressEvent(QKeyEvent* event) {
    if (QWidget* owner = parentWidget()) QCoreApplication::sendEvent(owner, event);
}

namespace {

// Long enough for a click's press, which follows its activation, to minimise first.
constexpr int kHandOverMs = 150;

// A window per monitor. They go with the owner's minimise, hidden rather
// than minimised (a minimised window comes back only by asking to be
// activated, which takes the keyboard), and come back, mapped afresh, once
// the owner is active again; a cover never keeps the keyboard from it. A
// manager that makes every new window active (IceWM) does so even with a
// cover that takes no keyboard, and then keeps the keyboard and its task bar
// over the backdrop: once a cover mapped afresh is on the screen, the owner
// asks to be active again.
class WindowCovers : public MonitorCovers {
public:
    WindowCovers(std::vector<TMonitorCover*> covers, QWidget* owner) : covers_(std::move(covers)), owner_(owner) {
        for (TMonitorCover* cover : covers_) {
            connect(cover, &TMonitorCover::Clicked, this, &MonitorCovers::Clicked);
            cover->installEventFilter(this);
        }
        if (owner_) owner_->installEventFilter(this);
    }
    void Show() override {
        if (minimised_) return;
        for (TMonitorCover* cover : covers_) cover->ShowCover();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (owner_ && watched == owner_) {
            if (event->type() == QEvent::WindowStateChange && owner_->isMinimized() && !minimised_) {
                minimised_ = true;
                remapped_.clear();
                for (TMonitorCover* cover : covers_) cover->hide();
            } else if (event->type() == QEvent::WindowActivate && minimised_) {
                minimised_ = false;
                Show();
                for (TMonitorCover* cover : covers_) {
                    if (QWindow* window = cover->windowHandle(); window && cover->isVisible()) {
                        window->installEventFilter(this);
                        remapped_.insert(window);
                    }
                }
            }
        } else if (event->type() == QEvent::Expose && remapped_.count(watched)) {
            if (static_cast<QWindow*>(watched)->isExposed()) {
                remapped_.erase(watched);
                // Asked of the window itself: the toolkit may not yet know
                // the backdrop lost the keyboard, and would then skip it.
                if (owner_ && owner_->isVisible() && !owner_->isMinimized() && !minimised_ && owner_->windowHandle())
                    owner_->windowHandle()->requestActivate();
            }
        } else if (event->type() == QEvent::WindowActivate) {
            // Given the keyboard (a desktop that focuses every new window, or
            // a click, which minimises): handed to the backdrop, where Enter
            // and the buttons' letters work, unless a minimise came meanwhile,
            // which no request to be activated may undo.
            QPointer<QWidget> cover = static_cast<QWidget*>(watched);
            QTimer::singleShot(kHandOverMs, this, [this, cover] {
                if (cover && cover->isActiveWindow() && owner_ && owner_->isVisible() && !owner_->isMinimized() &&
                    !minimised_)
                    owner_->activateWindow();
            });
        }
        return MonitorCovers::eventFilter(watched, event);
    }

private:
    std::vector<TMonitorCover*> covers_;  // owned by the owner window
    QPointer<QWidget> owner_;
    bool minimised_ = false;
    std::set<QObject*> remapped_;  // the covers' windows shown again, not yet on the screen
};

}  // namespace

std::unique_ptr<MonitorCovers> CoverOtherMonitors(ScreenCapture& way, const QScreen* dialogScreen, QWidget* owner) {
    if (const QImage* desktop = way.EveryScreen()) {
        if (auto overlays = MakeWaylandCovers(*desktop, dialogScreen, owner)) {
            way.EveryScreenTaken();
            return overlays;
        }
    }
    std::vector<TMonitorCover*> covers;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == dialogScreen || screen->geometry().isEmpty()) continue;
        auto capture = way.ForAnotherScreen();
        if (!capture) break;
        covers.push_back(new TMonitorCover(screen, std::move(capture), owner));
    }
    if (covers.empty()) return nullptr;
    for (TMonitorCover* cover : covers) cover->Capture();
    return std::make_unique<WindowCovers>(std::move(covers), owner);
}
