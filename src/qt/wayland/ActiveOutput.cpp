#include "wayland/ActiveOutput.h"

#include <wayland-client.h>

#include <memory>

#include "wayland/Connection.h"
#include "wayland/ShmBuffer.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using wayland::Clock;

constexpr uint32_t kLayerBackground = 0;
constexpr uint32_t kAnchorTopLeft = 1 | 4;
// Round trips the compositor answers at once; the surface enters its output
// as it is mapped.
constexpr std::chrono::milliseconds kPatience{1000};

// One probe: a clear pixel in the background layer, placed on no output of
// its choosing, so the compositor puts it on its active one. Where there is
// no layer shell (GNOME), the pixel is a window of its own, which the
// compositor places where new windows go. Gone before its connection.
struct Probe {
    explicit Probe(wayland::Connection& connection) : c(connection) {}
    wayland::Connection& c;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* window = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wayland::ShmBuffer pixel;
    bool configured = false;
    wl_output* entered = nullptr;

    ~Probe() {
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (window) xdg_surface_destroy(window);
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
    }
    QRect Where(Clock::time_point deadline);
};

const xdg_surface_listener kWindowListener{
    .configure = [](void* data, xdg_surface* window, uint32_t serial) {
        xdg_surface_ack_configure(window, serial);
        static_cast<Probe*>(data)->configured = true;
    },
};

const xdg_toplevel_listener kToplevelListener{
    .configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = nullptr,  // version 4; bound as 1
    .wm_capabilities = nullptr,   // version 5
};

const zwlr_layer_surface_v1_listener kLayerListener{
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        static_cast<Probe*>(data)->configured = true;
    },
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

const wl_surface_listener kSurfaceListener{
    .enter = [](void* data, wl_surface*, wl_output* output) { static_cast<Probe*>(data)->entered = output; },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

QRect Probe::Where(Clock::time_point deadline) {
    if (!(c.layerShell || c.windows) || !c.compositor || !c.shm) return {};
    surface = wl_compositor_create_surface(c.compositor);
    wl_surface_add_listener(surface, &kSurfaceListener, this);
    if (c.layerShell) {
        layer = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, surface, nullptr, kLayerBackground, "jostl");
        zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
        zwlr_layer_surface_v1_set_anchor(layer, kAnchorTopLeft);
        zwlr_layer_surface_v1_set_size(layer, 1, 1);
    } else {
        window = xdg_wm_base_get_xdg_surface(c.windows, surface);
        xdg_surface_add_listener(window, &kWindowListener, this);
        toplevel = xdg_surface_get_toplevel(window);
        xdg_toplevel_add_listener(toplevel, &kToplevelListener, this);
    }
    wl_surface_commit(surface);
    if (!c.RoundTrip(deadline) || !configured) return {};
    if (!pixel.Create(c.shm, 1, 1, 4, WL_SHM_FORMAT_ARGB8888)) return {};
    wl_surface_attach(surface, pixel.buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, 1, 1);
    wl_surface_commit(surface);
    if (!c.DispatchUntil([&] { return entered != nullptr; }, deadline)) return {};
    const wayland::Output* o = c.OutputOf(entered);
    return o ? o->Logical() : QRect();
}

}  // namespace

QRect ActiveOutput() {
    const auto deadline = Clock::now() + kPatience;
    const std::unique_ptr<wayland::Connection> connection = wayland::Connection::Open(deadline);
    if (!connection) return {};
    return Probe{*connection}.Where(deadline);
}
