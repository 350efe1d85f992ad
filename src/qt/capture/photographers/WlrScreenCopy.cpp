#include "capture/photographers/WlrScreenCopy.h"

#include <QPainter>

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <list>
#include <vector>

#include "wayland/WaylandClient.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kLayerOverlay = 3;
constexpr uint32_t kAnchorAll = 1 | 2 | 4 | 8;
// How long the pointer may take to enter the clear overlay: it is there at
// once where the compositor rebases the pointer on a new surface; elsewhere
// the picture is taken anyway.
constexpr std::chrono::milliseconds kPointerEnterWait{300};

using wayland::ShmBuffer;

struct Output : wayland::OutputPlace {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    // The capture.
    zwlr_screencopy_frame_v1* frame = nullptr;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool offered = false, ready = false, failed = false;
    ShmBuffer pixels;
    // The clear overlay that takes the pointer.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool configured = false;
    ShmBuffer clear;

    ~Output() {
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
        if (xdg) zxdg_output_v1_destroy(xdg);
        if (output) wl_output_destroy(output);
    }
};

// The outputs' formats the copy understands: 32 bits with an unused or
// ignored alpha byte, red and blue either way round.
bool Readable(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

// One output's copy, upright and opaque, written into `into` (RGB32) with
// its top left corner at `at`; the copy must fit there.
void CopyInto(const Output& o, QImage& into, QPoint at) {
    const bool swapped = o.format == WL_SHM_FORMAT_XBGR8888 || o.format == WL_SHM_FORMAT_ABGR8888;
    const auto* bytes = static_cast<const uchar*>(o.pixels.data);
    for (uint32_t y = 0; y < o.height; ++y) {
        const uint32_t row = (o.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) ? o.height - 1 - y : y;
        const auto* in = reinterpret_cast<const uint32_t*>(bytes + size_t(row) * o.stride);
        auto* out = reinterpret_cast<uint32_t*>(into.scanLine(at.y() + int(y))) + at.x();
        // The unused byte may hold anything; the picture is opaque.
        if (swapped) {
            for (uint32_t x = 0; x < o.width; ++x) {
                const uint32_t p = in[x];
                out[x] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
            }
        } else {
            for (uint32_t x = 0; x < o.width; ++x) out[x] = 0xff000000u | in[x];
        }
    }
}

// One output's copy as an image of its own.
QImage ReadCopy(const Output& o) {
    QImage image(int(o.width), int(o.height), QImage::Format_RGB32);
    if (!image.isNull()) CopyInto(o, image, {0, 0});
    return image;
}

}  // namespace

struct WlrScreenCopy::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    wl_compositor* compositor = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    std::list<Output> outputs;  // stable addresses for the listeners
    bool pointerInside = false;
    bool serves = false;
    Clock::time_point deadline;

    ~Connection() {
        outputs.clear();
        if (pointer) wl_pointer_destroy(pointer);
        if (seat) wl_seat_destroy(seat);
        if (layerShell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));  // version 1 has no destructor
        if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
        if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
        if (compositor) wl_compositor_destroy(compositor);
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    template <class Done>
    bool DispatchUntil(Done done, Clock::time_point until) {
        return wayland::DispatchUntil(display, done, std::min(until, deadline));
    }
    bool RoundTrip() { return wayland::RoundTrip(display, deadline); }
};

namespace {

using Connection = WlrScreenCopy::Connection;

const zwlr_screencopy_frame_v1_listener kFrameListener{
    .buffer = [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride) {
        auto* o = static_cast<Output*>(data);
        o->format = format;
        o->width = width;
        o->height = height;
        o->stride = stride;
        o->offered = true;
    },
    .flags = [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<Output*>(data)->flags = flags; },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
        static_cast<Output*>(data)->ready = true;
    },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Output*>(data)->failed = true; },
};

const zwlr_layer_surface_v1_listener kLayerListener{
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        static_cast<Output*>(data)->configured = true;
    },
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

const wl_pointer_listener kPointerListener{
    // No pointer image on the overlay: the compositor then draws none, and
    // none is in the copy (a compositor without a cursor plane draws the
    // pointer into every frame, whatever the copy asks).
    .enter = [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        static_cast<Connection*>(data)->pointerInside = true;
    },
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    .button = [](void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = nullptr,
    .axis_source = nullptr,
    .axis_stop = nullptr,
    .axis_discrete = nullptr,
    .axis_value120 = nullptr,  // version 8; bound as 1
};

const wl_seat_listener kSeatListener{
    .capabilities = [](void* data, wl_seat* seat, uint32_t caps) {
        auto* c = static_cast<Connection*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c->pointer) {
            c->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(c->pointer, &kPointerListener, c);
        }
    },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_registry_listener kRegistryListener{
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* c = static_cast<Connection*>(data);
        const wayland::Global g{registry, name, interface, version};
        if (g.Is(wl_output_interface)) {
            Output& o = c->outputs.emplace_back();
            o.output = g.Bind<wl_output>(wl_output_interface, 2);
            wayland::ListenToOutput(o.output, o);
            return;
        }
        g.BindOnce(c->shm, wl_shm_interface, 1);
        g.BindOnce(c->compositor, wl_compositor_interface, 1);
        if (g.BindOnce(c->seat, wl_seat_interface, 1)) wl_seat_add_listener(c->seat, &kSeatListener, c);
        g.BindOnce(c->screencopy, zwlr_screencopy_manager_v1_interface, 1);
        g.BindOnce(c->xdgOutputs, zxdg_output_manager_v1_interface, 1);
        g.BindOnce(c->layerShell, zwlr_layer_shell_v1_interface, 1);
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// A clear overlay over every output, so the pointer enters a surface of ours
// and can be hidden: nothing of it is in the picture.
void HidePointer(Connection& c) {
    if (!c.layerShell || !c.compositor || !c.pointer) return;
    for (Output& o : c.outputs) {
        o.surface = wl_compositor_create_surface(c.compositor);
        o.layer = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, o.surface, o.output, kLayerOverlay, "jostl");
        zwlr_layer_surface_v1_add_listener(o.layer, &kLayerListener, &o);
        zwlr_layer_surface_v1_set_anchor(o.layer, kAnchorAll);
        zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1);
        wl_surface_commit(o.surface);
    }
    if (!c.RoundTrip()) return;
    for (Output& o : c.outputs) {
        const QRect l = o.Logical();
        if (!o.configured || !o.clear.Create(c.shm, l.width(), l.height(), l.width() * 4, WL_SHM_FORMAT_ARGB8888)) continue;
        wl_surface_attach(o.surface, o.clear.buffer, 0, 0);
        wl_surface_damage(o.surface, 0, 0, l.width(), l.height());
        wl_surface_commit(o.surface);
    }
    c.DispatchUntil([&] { return c.pointerInside; }, Clock::now() + kPointerEnterWait);
    c.RoundTrip();
}

}  // namespace

WlrScreenCopy::WlrScreenCopy(std::chrono::milliseconds patience) : patience_(patience) {}
WlrScreenCopy::~WlrScreenCopy() = default;

bool WlrScreenCopy::CanServe() {
    if (connection_) return connection_->serves;
    connection_ = std::make_unique<Connection>();
    Connection& c = *connection_;
    c.deadline = Clock::now() + patience_;
    // The session's compositor, whichever platform Qt speaks.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !(c.display = wl_display_connect(nullptr))) return false;
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);
    if (!c.RoundTrip() || !c.screencopy || !c.shm || c.outputs.empty()) return false;
    if (c.xdgOutputs)
        for (Output& o : c.outputs) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(c.xdgOutputs, o.output);
            wayland::ListenToOutput(o.xdg, o);
        }
    // The outputs' and the seat's first events.
    c.serves = c.RoundTrip();
    return c.serves;
}

QImage WlrScreenCopy::Photograph() {
    if (!CanServe()) return {};
    // Once: the overlay goes with the connection, and the pointer shows again.
    const std::unique_ptr<Connection> connection = std::move(connection_);
    connection_ = std::make_unique<Connection>();
    Connection& c = *connection;
    c.deadline = Clock::now() + patience_;
    for (const Output& o : c.outputs)
        // A turned output's copy would need turning upright: the next way serves it.
        if (o.transform != WL_OUTPUT_TRANSFORM_NORMAL || o.Logical().isEmpty()) return {};
    HidePointer(c);

    for (Output& o : c.outputs) {
        o.frame = zwlr_screencopy_manager_v1_capture_output(c.screencopy, 0, o.output);
        zwlr_screencopy_frame_v1_add_listener(o.frame, &kFrameListener, &o);
    }
    const auto all = [&](auto test) { return std::all_of(c.outputs.begin(), c.outputs.end(), test); };
    if (!c.DispatchUntil([&] { return all([](const Output& o) { return o.offered || o.failed; }); }, c.deadline))
        return {};
    for (Output& o : c.outputs) {
        if (o.failed || !Readable(o.format) ||
            !o.pixels.Create(c.shm, int32_t(o.width), int32_t(o.height), int32_t(o.stride), o.format))
            return {};
        zwlr_screencopy_frame_v1_copy(o.frame, o.pixels.buffer);
    }
    if (!c.DispatchUntil([&] { return all([](const Output& o) { return o.ready || o.failed; }); }, c.deadline) ||
        !all([](const Output& o) { return o.ready; }))
        return {};

    // One picture over the outputs' logical places, at the finest output's scale.
    QRect desktop;
    double scale = 0;
    for (const Output& o : c.outputs) {
        desktop |= o.Logical();
        scale = std::max(scale, double(o.width) / o.Logical().width());
    }
    const QSize size(int(std::lround(desktop.width() * scale)), int(std::lround(desktop.height() * scale)));
    QImage picture;
    if (c.outputs.size() == 1 && size == QSize(int(c.outputs.front().width), int(c.outputs.front().height))) {
        picture = ReadCopy(c.outputs.front());
    } else {
        picture = QImage(size, QImage::Format_RGB32);
        if (picture.isNull()) return {};
        std::vector<QRect> places;
        qint64 covered = 0;
        for (const Output& o : c.outputs) {
            const QRect l = o.Logical().translated(-desktop.topLeft());
            // Edges scaled, not sizes: neighbouring outputs meet without a seam.
            const QPoint topLeft(int(std::lround(l.left() * scale)), int(std::lround(l.top() * scale)));
            const QPoint end(int(std::lround((l.left() + l.width()) * scale)), int(std::lround((l.top() + l.height()) * scale)));
            places.emplace_back(topLeft, end - QPoint(1, 1));
            covered += qint64(places.back().width()) * places.back().height();
        }
        // Black between outputs that do not meet.
        if (covered != qint64(size.width()) * size.height()) picture.fill(Qt::black);
        QPainter painter;
        auto place = places.begin();
        for (const Output& o : c.outputs) {
            const QRect target = *place++;
            // At the picture's own scale the copy goes straight in; another
            // output's scale is drawn to fit.
            if (target.size() == QSize(int(o.width), int(o.height)) && picture.rect().contains(target)) {
                CopyInto(o, picture, target.topLeft());
                continue;
            }
            if (!painter.isActive()) {
                painter.begin(&picture);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            painter.drawImage(target, ReadCopy(o));
        }
    }
    if (picture.isNull()) return {};
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(1.0);
    return picture;
}
