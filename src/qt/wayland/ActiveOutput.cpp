#include "wayland/ActiveOutput.h"

#include <wayland-client.h>

#include <memory>

#include "wayland/Connection.h"
#include "wayland/LayerSurface.h"
#include "wayland/ShmBuffer.h"
#include "xdg-shell-client-protocol.h"

namespace {

using wayland::Clock;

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
    wayland::ShmBuffer pixel;
    wayland::LayerSurface layer;
    // The window, where there is no layer shell.
    wl_surface* windowSurface = nullptr;
    xdg_surface* window = nullptr;
    xdg_toplevel* toplevel = nullptr;
    bool windowConfigured = false;
    wl_output* entered = nullptr;

    ~Probe() {
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (window) xdg_surface_destroy(window);
        if (windowSurface) wl_surface_destroy(windowSurface);
    }
    QRect Where(Clock::time_point deadline);
};

const xdg_surface_listener kWindowListener{
    .configure = [](void* data, xdg_surface* window, uint32_t serial) {
        xdg_surface_ack_configure(window, serial);
        static_cast<Probe*>(data)->windowConfigured = true;
    },
};

const xdg_toplevel_listener kToplevelListener{
    .configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = nullptr,  // version 4; bound as 1
    .wm_capabilities = nullptr,   // version 5
};

const wl_surface_listener kSurfaceListener{
    .enter = [](void* data, wl_surface*, wl_output* output) { static_cast<Probe*>(data)->entered = output; },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

QRect Probe::Where(Clock::time_point deadline) {
    if (!(c.layerShell || c.windows) || !c.compositor || !c.shm) return {};
    if (c.layerShell) {
        layer.BackgroundPixel(c);
        wl_surface_add_listener(layer.surface, &kSurfaceListener, this);
    } else {
        windowSurface = wl_compositor_create_surface(c.compositor);
        wl_surface_add_listener(windowSurface, &kSurfaceListener, this);
        window = xdg_wm_base_get_xdg_surface(c.windows, windowSurface);
        xdg_surface_add_listener(window, &kWindowListener, this);
        toplevel = xdg_surface_get_toplevel(window);
        xdg_toplevel_add_listener(toplevel, &kToplevelListener, this);
        wl_surface_commit(windowSurface);
    }
    if (!c.RoundTrip(deadline) || !(layer.configured || windowConfigured)) return {};
    if (!pixel.Create(c.shm, 1, 1, 4, WL_SHM_FORMAT_ARGB8888)) return {};
    pixel.ShowOn(layer.surface ? layer.surface : windowSurface);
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
