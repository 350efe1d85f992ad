#include "windows/WaylandCovers.h"

#include <QEvent>
#include <QSocketNotifier>

#include <poll.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstring>
#include <list>
#include <vector>

#include "base/Rects.h"
#include "picture/DesktopPicture.h"
#include "wayland/Connection.h"
#include "wayland/LayerSurface.h"
#include "wayland/ShmBuffer.h"

namespace {

using wayland::Clock;

// The set-up's round trips; the compositor answers them at once.
constexpr std::chrono::seconds kPatience{5};
constexpr int kCursorSize = 24;

// One other monitor's cover: the picture in a buffer of the output's scale,
// and an overlay that shows it.
struct Cover {
    explicit Cover(const wayland::Output& o) : output(o) {}
    const wayland::Output& output;
    wayland::ShmBuffer picture;
    int32_t bufferScale = 1;
    wayland::LayerSurface overlay;  // gone before the picture
};

class WaylandCovers : public MonitorCovers, wayland::PointerHandler {
public:
    explicit WaylandCovers(QWidget* owner) : owner_(owner) {}
    ~WaylandCovers() override {
        delete notifier_;
        covers_.clear();
        if (cursorSurface_) wl_surface_destroy(cursorSurface_);
        if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    }

    bool Make(const QImage& desktop, const QScreen* dialogScreen);
    void Show() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // wayland::PointerHandler
    void Entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, QPointF at) override;
    void Left() override { pointerOn_ = nullptr; }
    void Moved(QPointF at) override { pointerAt_ = at; }
    void Pressed() override;

    bool Paint(Cover& o, const QImage& desktop, const QRect& whole);
    void LoadArrow();
    void Map(Cover& o);
    void Hide();
    void Dispatch();
    Cover* CoverOf(wl_surface* surface);

    QWidget* owner_;
    std::unique_ptr<wayland::Connection> connection_;
    std::list<Cover> covers_;  // stable addresses for the listeners; gone before the connection
    QSocketNotifier* notifier_ = nullptr;
    bool arrowLoaded_ = false;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_cursor_image* cursorImage_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    wl_surface* pointerOn_ = nullptr;
    QPointF pointerAt_;
    bool wanted_ = false;     // shown, as far as the program is concerned
    bool minimised_ = false;  // with the owner, until it is active again
};

void WaylandCovers::Entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, QPointF at) {
    pointerOn_ = surface;
    pointerAt_ = at;
    // The ordinary arrow, as over the backdrop.
    LoadArrow();
    if (cursorSurface_ && cursorImage_)
        wl_pointer_set_cursor(pointer, serial, cursorSurface_, int32_t(cursorImage_->hotspot_x),
                              int32_t(cursorImage_->hotspot_y));
}

void WaylandCovers::Pressed() {
    const Cover* o = CoverOf(pointerOn_);
    if (!o || !o->overlay.shown) return;
    emit Clicked(o->output.Logical().topLeft() + pointerAt_.toPoint());
}

Cover* WaylandCovers::CoverOf(wl_surface* surface) {
    if (!surface) return nullptr;
    for (Cover& o : covers_)
        if (o.overlay.surface == surface) return &o;
    return nullptr;
}

bool WaylandCovers::Make(const QImage& desktop, const QScreen* dialogScreen) {
    if (!dialogScreen || desktop.isNull()) return false;
    connection_ = wayland::Connection::Open(Clock::now() + kPatience);
    if (!connection_ || !connection_->layerShell || !connection_->compositor || !connection_->shm) return false;
    wayland::Connection& c = *connection_;
    QRect whole;
    std::vector<jostl::Rect> places;
    for (const wayland::Output& o : c.outputs) {
        whole |= o.Logical();
        places.push_back(RectOf(o.Logical()));
    }
    if (!jostl::PictureShowsDesktop(RectOf(whole), {desktop.width(), desktop.height()})) return false;
    // The dialog's monitor, as the compositor knows it: the same place in the
    // desktop, natively and through Xwayland.
    const int dialogOutput = jostl::MatchingPlace(RectOf(dialogScreen->geometry()), places);
    if (dialogOutput < 0) return false;
    int i = 0;
    for (const wayland::Output& o : c.outputs)
        if (i++ != dialogOutput && !o.Logical().isEmpty()) covers_.emplace_back(o);
    if (covers_.empty()) return false;
    // A monitor unplugged: its cover goes with it.
    c.outputGone = [this](wayland::Output& gone) {
        covers_.remove_if([&](const Cover& o) { return &o.output == &gone; });
    };
    c.ListenToPointer(*this);
    for (Cover& o : covers_) o.overlay.CoverOutput(c, o.output);
    if (!c.RoundTrip(Clock::now() + kPatience)) return false;
    for (auto o = covers_.begin(); o != covers_.end();)
        o = o->overlay.configured && Paint(*o, desktop, whole) ? std::next(o) : covers_.erase(o);

    notifier_ = new QSocketNotifier(wl_display_get_fd(c.display), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandCovers::Dispatch);
    owner_->installEventFilter(this);
    wl_display_flush(c.display);
    return true;
}

// The output's part of the photograph, in its own device pixels, into the
// cover's buffer. False where it has none.
bool WaylandCovers::Paint(Cover& o, const QImage& desktop, const QRect& whole) {
    const QSize logical = o.overlay.size.isEmpty() ? o.output.Logical().size() : o.overlay.size;
    o.bufferScale = connection_->compositorVersion >= 3 ? std::max(o.output.scale, 1) : 1;
    const QSize device = logical * o.bufferScale;
    const QRect cut = QRectOf(jostl::ScreenInPicture(RectOf(o.output.Logical()), RectOf(whole),
                                                    {desktop.width(), desktop.height()}));
    // Straight from the photograph where it is at this output's scale (its
    // opaque 32-bit pixels are the buffer's); otherwise scaled to it.
    QImage scaled;
    if (cut.size() != device) {
        scaled = desktop.copy(cut).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.convertTo(QImage::Format_RGB32);
    }
    const int32_t stride = device.width() * 4;
    if (cut.isEmpty() || (cut.size() != device && scaled.size() != device) ||
        !o.picture.Create(connection_->shm, device.width(), device.height(), stride, WL_SHM_FORMAT_XRGB8888))
        return false;
    for (int y = 0; y < device.height(); ++y) {
        const uchar* row = scaled.isNull() ? desktop.constScanLine(cut.y() + y) + size_t(cut.x()) * 4 : scaled.constScanLine(y);
        std::memcpy(static_cast<uchar*>(o.picture.data) + size_t(y) * size_t(stride), row, size_t(stride));
    }
    return true;
}

// The arrow from the pointer theme Qt uses too, once the pointer first comes
// over a cover (a theme takes a while to read).
void WaylandCovers::LoadArrow() {
    if (arrowLoaded_) return;
    arrowLoaded_ = true;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE");
    const QByteArray theme = qgetenv("XCURSOR_THEME");
    cursorTheme_ = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(), size > 0 ? size : kCursorSize,
                                   connection_->shm);
    wl_cursor* arrow = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (!arrow && cursorTheme_) arrow = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    if (!arrow || arrow->image_count == 0) return;
    cursorImage_ = arrow->images[0];
    cursorSurface_ = wl_compositor_create_surface(connection_->compositor);
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(cursorImage_), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, int32_t(cursorImage_->width), int32_t(cursorImage_->height));
    wl_surface_commit(cursorSurface_);
}

void WaylandCovers::Map(Cover& o) {
    if (o.overlay.configured && !o.overlay.shown) o.overlay.Show(o.picture, o.bufferScale);
}

void WaylandCovers::Show() {
    if (minimised_ || !connection_) return;
    wanted_ = true;
    for (Cover& o : covers_) {
        // Taken down by a minimise: a new overlay, mapped once configured.
        if (!o.overlay.surface) o.overlay.CoverOutput(*connection_, o.output);
        Map(o);
    }
    wl_display_flush(connection_->display);
}

// Gone for good (not unmapped, which compositors take differently), the
// pictures kept for the next showing.
void WaylandCovers::Hide() {
    wanted_ = false;
    for (Cover& o : covers_) o.overlay.Drop();
    pointerOn_ = nullptr;
    wl_display_flush(connection_->display);
}

void WaylandCovers::Dispatch() {
    wl_display* display = connection_->display;
    if (wl_display_prepare_read(display) == 0) {
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, 0) > 0) wl_display_read_events(display);
        else wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) {
        // The compositor is gone, and with it everything it showed.
        notifier_->setEnabled(false);
        return;
    }
    if (wanted_)
        for (Cover& o : covers_) Map(o);
    wl_display_flush(display);
}

// Minimised with the backdrop; back when it is active again (restored). A
// compositor that has no minimising (sway) leaves the backdrop as it is:
// the other monitors are then live again, as far as it allows.
bool WaylandCovers::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        if (event->type() == QEvent::WindowStateChange && (owner_->windowState() & Qt::WindowMinimized) && !minimised_) {
            minimised_ = true;
            Hide();
        } else if (event->type() == QEvent::WindowActivate && minimised_) {
            minimised_ = false;
            Show();
        }
    }
    return MonitorCovers::eventFilter(watched, event);
}

}  // namespace

std::unique_ptr<MonitorCovers> MakeWaylandCovers(const QImage& desktop, const QScreen* dialogScreen, QWidget* owner) {
    auto covers = std::make_unique<WaylandCovers>(owner);
    if (!covers->Make(desktop, dialogScreen)) return nullptr;
    return covers;
}
