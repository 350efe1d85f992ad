#include "windows/WaylandCovers.h"

#include <QEvent>
#include <QSocketNotifier>

#include <poll.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>
#include <cstring>
#include <list>

#include "joke/DialogFrame.h"
#include "wayland/WaylandClient.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

using wayland::Clock;

constexpr uint32_t kLayerOverlay = 3;
constexpr uint32_t kAnchorAll = 1 | 2 | 4 | 8;
// The set-up's round trips; the compositor answers them at once.
constexpr std::chrono::seconds kPatience{5};
constexpr int kCursorSize = 24;

jostl::Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

struct Output : wayland::OutputPlace {
    uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    // Its cover, where it has one: the picture in a buffer of the output's
    // scale, and an overlay surface that shows it while mapped.
    bool covered = false;
    wayland::ShmBuffer picture;
    int32_t bufferScale = 1;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool configured = false, mapped = false;
    QSize size;  // logical, as the first configure gave it

    void DropSurface() {
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
        layer = nullptr;
        surface = nullptr;
        configured = mapped = false;
    }
    ~Output() {
        DropSurface();
        if (xdg) zxdg_output_v1_destroy(xdg);
        if (output) wl_output_destroy(output);
    }
};

class WaylandCovers : public MonitorCovers {
public:
    explicit WaylandCovers(QWidget* owner) : owner_(owner) {}
    ~WaylandCovers() override {
        delete notifier_;
        outputs_.clear();
        if (cursorSurface_) wl_surface_destroy(cursorSurface_);
        if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
        if (pointer_) wl_pointer_destroy(pointer_);
        if (seat_) wl_seat_destroy(seat_);
        if (layerShell_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));  // version 1 has no destructor
        if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
        if (compositor_) wl_compositor_destroy(compositor_);
        if (shm_) wl_shm_destroy(shm_);
        if (registry_) wl_registry_destroy(registry_);
        if (display_) wl_display_disconnect(display_);
    }

    bool Make(const QImage& desktop, const QScreen* dialogScreen);
    void Show() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Connect();
    void LoadArrow();
    void Cover(Output& o);
    void Map(Output& o);
    void Hide();
    void Dispatch();
    Output* OutputOf(wl_surface* surface);

    static const wl_registry_listener kRegistryListener;
    static const zwlr_layer_surface_v1_listener kLayerListener;
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;

    QWidget* owner_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::list<Output> outputs_;  // stable addresses for the listeners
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

const wl_registry_listener WaylandCovers::kRegistryListener{
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* c = static_cast<WaylandCovers*>(data);
        const wayland::Global g{registry, name, interface, version};
        if (g.Is(wl_output_interface)) {
            Output& o = c->outputs_.emplace_back();
            o.name = name;
            o.output = g.Bind<wl_output>(wl_output_interface, 2);
            wayland::ListenToOutput(o.output, o);
            if (c->xdgOutputs_) {
                o.xdg = zxdg_output_manager_v1_get_xdg_output(c->xdgOutputs_, o.output);
                wayland::ListenToOutput(o.xdg, o);
            }
            return;
        }
        if (g.BindOnce(c->compositor_, wl_compositor_interface, 4)) c->compositorVersion_ = std::min(version, 4u);
        if (g.BindOnce(c->seat_, wl_seat_interface, 1)) wl_seat_add_listener(c->seat_, &kSeatListener, c);
        g.BindOnce(c->shm_, wl_shm_interface, 1);
        g.BindOnce(c->xdgOutputs_, zxdg_output_manager_v1_interface, 1);
        g.BindOnce(c->layerShell_, zwlr_layer_shell_v1_interface, 1);
    },
    // A monitor unplugged: its cover goes with it.
    .global_remove = [](void* data, wl_registry*, uint32_t name) {
        auto* c = static_cast<WaylandCovers*>(data);
        c->outputs_.remove_if([name](const Output& o) { return o.name == name; });
    },
};

const zwlr_layer_surface_v1_listener WaylandCovers::kLayerListener{
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
        auto* o = static_cast<Output*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (o->size.isEmpty()) o->size = QSize(int(width), int(height));
        o->configured = true;
    },
    // The compositor took it away (its monitor is gone).
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<Output*>(data)->DropSurface(); },
};

const wl_seat_listener WaylandCovers::kSeatListener{
    .capabilities = [](void* data, wl_seat* seat, uint32_t caps) {
        auto* c = static_cast<WaylandCovers*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c->pointer_) {
            c->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(c->pointer_, &kPointerListener, c);
        }
    },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener WaylandCovers::kPointerListener{
    .enter = [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* c = static_cast<WaylandCovers*>(data);
        c->pointerOn_ = surface;
        c->pointerAt_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        // The ordinary arrow, as over the backdrop.
        c->LoadArrow();
        if (c->cursorSurface_ && c->cursorImage_)
            wl_pointer_set_cursor(pointer, serial, c->cursorSurface_, int32_t(c->cursorImage_->hotspot_x),
                                  int32_t(c->cursorImage_->hotspot_y));
    },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandCovers*>(data)->pointerOn_ = nullptr; },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<WaylandCovers*>(data)->pointerAt_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
        auto* c = static_cast<WaylandCovers*>(data);
        if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
        const Output* o = c->OutputOf(c->pointerOn_);
        if (!o || !o->mapped) return;
        emit c->Clicked(o->Logical().topLeft() + c->pointerAt_.toPoint());
    },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = nullptr,
    .axis_source = nullptr,
    .axis_stop = nullptr,
    .axis_discrete = nullptr,
    .axis_value120 = nullptr,  // version 8; bound as 1
};

Output* WaylandCovers::OutputOf(wl_surface* surface) {
    if (!surface) return nullptr;
    for (Output& o : outputs_)
        if (o.surface == surface) return &o;
    return nullptr;
}

bool WaylandCovers::Connect() {
    // The session's compositor, whichever platform Qt speaks.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !(display_ = wl_display_connect(nullptr))) return false;
    const auto deadline = Clock::now() + kPatience;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (!wayland::RoundTrip(display_, deadline) || !layerShell_ || !compositor_ || !shm_ || outputs_.empty()) return false;
    // xdg-output may have been announced after the outputs.
    for (Output& o : outputs_)
        if (!o.xdg && xdgOutputs_) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o.output);
            wayland::ListenToOutput(o.xdg, o);
        }
    // The outputs' places and the seat.
    return wayland::RoundTrip(display_, deadline);
}

bool WaylandCovers::Make(const QImage& desktop, const QScreen* dialogScreen) {
    if (!dialogScreen || desktop.isNull() || !Connect()) return false;
    QRect whole;
    for (const Output& o : outputs_) whole |= o.Logical();
    if (!jostl::PictureShowsDesktop(ToRect(whole), {desktop.width(), desktop.height()})) return false;
    // The dialog's monitor, as the compositor knows it: the same place in the
    // desktop, natively and through Xwayland.
    const QRect dialog = dialogScreen->geometry();
    Output* dialogOutput = nullptr;
    for (Output& o : outputs_)
        if (o.Logical() == dialog) dialogOutput = &o;
    for (Output& o : outputs_)
        if (!dialogOutput && o.Logical().contains(dialog.center())) dialogOutput = &o;
    if (!dialogOutput) return false;

    bool any = false;
    for (Output& o : outputs_) {
        o.covered = &o != dialogOutput && !o.Logical().isEmpty();
        any |= o.covered;
    }
    if (!any) return false;
    for (Output& o : outputs_)
        if (o.covered) Cover(o);
    if (!wayland::RoundTrip(display_, Clock::now() + kPatience)) return false;
    const jostl::Size pictureSize{desktop.width(), desktop.height()};
    for (Output& o : outputs_) {
        if (!o.covered || !o.configured) continue;
        // The output's part of the photograph, in its own device pixels.
        const QSize logical = o.size.isEmpty() ? o.Logical().size() : o.size;
        o.bufferScale = compositorVersion_ >= 3 ? std::max(o.scale, 1) : 1;
        const QSize device = logical * o.bufferScale;
        const jostl::Rect part = jostl::ScreenInPicture(ToRect(o.Logical()), ToRect(whole), pictureSize);
        const QRect cut(part.left, part.top, part.width, part.height);
        // Straight from the photograph where it is at this output's scale
        // (its opaque 32-bit pixels are the buffer's); otherwise scaled to it.
        QImage scaled;
        if (cut.size() != device) {
            scaled = desktop.copy(cut).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaled.convertTo(QImage::Format_RGB32);
        }
        const int32_t stride = device.width() * 4;
        if (cut.isEmpty() || (cut.size() != device && scaled.size() != device) ||
            !o.picture.Create(shm_, device.width(), device.height(), stride, WL_SHM_FORMAT_XRGB8888)) {
            o.covered = false;
            o.DropSurface();
            continue;
        }
        for (int y = 0; y < device.height(); ++y) {
            const uchar* row = scaled.isNull() ? desktop.constScanLine(cut.y() + y) + size_t(cut.x()) * 4 : scaled.constScanLine(y);
            std::memcpy(static_cast<uchar*>(o.picture.data) + size_t(y) * size_t(stride), row, size_t(stride));
        }
    }

    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandCovers::Dispatch);
    owner_->installEventFilter(this);
    wl_display_flush(display_);
    return true;
}

// The arrow from the pointer theme Qt uses too, once the pointer first comes
// over a cover (a theme takes a while to read).
void WaylandCovers::LoadArrow() {
    if (arrowLoaded_) return;
    arrowLoaded_ = true;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE");
    const QByteArray theme = qgetenv("XCURSOR_THEME");
    cursorTheme_ = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(), size > 0 ? size : kCursorSize, shm_);
    wl_cursor* arrow = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (!arrow && cursorTheme_) arrow = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    if (!arrow || arrow->image_count == 0) return;
    cursorImage_ = arrow->images[0];
    cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(cursorImage_), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, int32_t(cursorImage_->width), int32_t(cursorImage_->height));
    wl_surface_commit(cursorSurface_);
}

// An overlay over the whole output, above full-screen windows, taking no
// keyboard: the backdrop keeps it. Unmapped until it has a buffer.
void WaylandCovers::Cover(Output& o) {
    o.surface = wl_compositor_create_surface(compositor_);
    o.layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, o.surface, o.output, kLayerOverlay, "jostl");
    zwlr_layer_surface_v1_add_listener(o.layer, &kLayerListener, &o);
    zwlr_layer_surface_v1_set_anchor(o.layer, kAnchorAll);
    zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1);
    wl_surface_commit(o.surface);
}

void WaylandCovers::Map(Output& o) {
    if (!o.surface || !o.configured || o.mapped || !o.picture.buffer) return;
    if (o.bufferScale > 1) wl_surface_set_buffer_scale(o.surface, o.bufferScale);
    wl_surface_attach(o.surface, o.picture.buffer, 0, 0);
    wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(o.surface);
    o.mapped = true;
}

void WaylandCovers::Show() {
    if (minimised_ || !display_) return;
    wanted_ = true;
    for (Output& o : outputs_) {
        if (!o.covered) continue;
        // Taken down by a minimise: a new overlay, mapped once configured.
        if (!o.surface) Cover(o);
        Map(o);
    }
    wl_display_flush(display_);
}

// Gone for good (not unmapped, which compositors take differently), the
// pictures kept for the next showing.
void WaylandCovers::Hide() {
    wanted_ = false;
    for (Output& o : outputs_) o.DropSurface();
    pointerOn_ = nullptr;
    wl_display_flush(display_);
}

void WaylandCovers::Dispatch() {
    if (wl_display_prepare_read(display_) == 0) {
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&fd, 1, 0) > 0) wl_display_read_events(display_);
        else wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        // The compositor is gone, and with it everything it showed.
        notifier_->setEnabled(false);
        return;
    }
    if (wanted_)
        for (Output& o : outputs_)
            if (o.covered) Map(o);
    wl_display_flush(display_);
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
