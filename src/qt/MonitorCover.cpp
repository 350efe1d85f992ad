#include "MonitorCover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "DesktopSurface.h"
#include "ScreenCapture.h"
#include "ScreenCaptureX11.h"

TMonitorCover::TMonitorCover(QScreen* screen, std::unique_ptr<ScreenCapture> capture, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), screen_(screen), capture_(std::move(capture)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (owner) setWindowTitle(owner->windowTitle());
    setScreen(screen);
    setGeometry(screen->geometry());
    // Its monitor unplugged, the cover would land on another one's picture.
    connect(screen, &QObject::destroyed, this, &QWidget::hide);
}

TMonitorCover::~TMonitorCover() = default;

void TMonitorCover::Capture() {
    if (!capture_->KeepsPictureInServer()) {
        picture_ = capture_->Capture(*this);
        return;
    }
    auto* surface = new DesktopSurface(this);
    surface->setGeometry(rect());
    if (capture_->CaptureAsBackground(*this, *surface)) {
        surface_ = surface;
        return;
    }
    delete surface;
    picture_ = capture_->Capture(*this);
}

void TMonitorCover::ShowCover() {
    if (!screen_ || (isVisible() && !isMinimized())) return;
    setGeometry(screen_->geometry());
    // Filled with its picture as it maps: never a black frame first.
    if (!surface_ && !backgroundOffered_) {
        backgroundOffered_ = true;
        SetBackgroundPicture(*this, picture_);  // elsewhere the first paint shows it
    }
    showFullScreen();
}

void TMonitorCover::resizeEvent(QResizeEvent*) {
    if (surface_) surface_->setGeometry(rect());
}

void TMonitorCover::paintEvent(QPaintEvent*) {
    if (surface_) return;
    QPainter painter(this);
    // One to one onto the device, as the backdrop paints its picture.
    const qreal dpr = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture_);
    const QRect device(QPoint(0, 0), (QSizeF(size()) * dpr).toSize());
    for (const QRect& bare : QRegion(device).subtracted(QRegion(picture_.rect())))
        painter.fillRect(bare, palette().color(QPalette::Window));
}

void TMonitorCover::mousePressEvent(QMouseEvent* event) { emit Clicked(event->globalPosition().toPoint()); }

// The keyboard belongs to the backdrop: a window manager that activates a
// cover (a restore through it, a click, Alt+Tab) hands it on, and keys that
// still arrive here go there.
bool TMonitorCover::event(QEvent* event) {
    QWidget* owner = parentWidget();
    if (event->type() == QEvent::WindowActivate && owner && owner->isVisible() && !owner->isMinimized()) {
        QTimer::singleShot(0, owner, [owner] {
            if (owner->isVisible() && !owner->isMinimized()) owner->activateWindow();
        });
    }
    return QWidget::event(event);
}

void TMonitorCover::keyPressEvent(QKeyEvent* event) {
    if (QWidget* owner = parentWidget()) QCoreApplication::sendEvent(owner, event);
}

namespace {

// A window per monitor.
class WindowCovers : public MonitorCovers {
public:
    explicit WindowCovers(std::vector<TMonitorCover*> covers) : covers_(std::move(covers)) {
        for (TMonitorCover* cover : covers_) connect(cover, &TMonitorCover::Clicked, this, &MonitorCovers::Clicked);
    }
    void Show() override {
        for (TMonitorCover* cover : covers_) cover->ShowCover();
    }

private:
    std::vector<TMonitorCover*> covers_;  // owned by the owner window
};

}  // namespace

std::unique_ptr<MonitorCovers> CoverOtherMonitors(ScreenCapture& way, const QScreen* dialogScreen, QWidget* owner) {
    if (auto overlays = way.OverlayCovers(dialogScreen, owner)) return overlays;
    std::vector<TMonitorCover*> covers;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == dialogScreen || screen->geometry().isEmpty()) continue;
        auto capture = way.ForAnotherScreen();
        if (!capture) break;
        covers.push_back(new TMonitorCover(screen, std::move(capture), owner));
    }
    if (covers.empty()) return nullptr;
    for (TMonitorCover* cover : covers) cover->Capture();
    return std::make_unique<WindowCovers>(std::move(covers));
}
