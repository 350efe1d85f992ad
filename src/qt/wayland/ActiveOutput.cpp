/*
 * Finds the output where the compositor places a new surface. It opens a Wayland connection of its
 * own, binds the outputs and a shell, shows a one-pixel surface and waits for the surface's enter
 * event. Probe owns every object made on that connection and destroys them in reverse, and the
 * listeners fill it in while events are dispatched. All round trips share one deadline, kPatience
 * from the start, and any failure gives an empty QRect.
 */
#include "wayland/ActiveOutput.h"

#include <wayland-client.h>

#include <cstring>
#include <list>

#include "wayland/WaylandClient.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using wayland::Clock;

// These are the layer-shell protocol's values: layer 0 is the background, and anchor bits 1 and 4
// are top and left.
constexpr uint32_t kLayerBackground = 0;
constexpr uint32_t kAnchorTopLeft = 1 | 4;
// Round trips the compositor answers at once; the surface enters its output
// as it is mapped.
constexpr std::chrono::milliseconds kPatience{1000};

// Both proxies are kept so that the destructor releases the xdg output before the wl_output it was
// made from.
struct Output : wayland::OutputPlace {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    ~Output() {
        if (xdg) zxdg_output_v1_destroy(xdg);
        if (output) wl_output_destroy(output);
    }
};

// A connection of its own with one probe: a clear pixel in the background
// layer, placed on no output of its choosing, so the compositor puts it on
// its active one. Where there is no layer shell (GNOME), the pixel is a
// window of its own, which the compositor places where new windows go.
struct Probe {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* windows = nullptr;
    // A std::list never moves its elements on emplace_back, so each Output handed to
    // ListenToOutput stays at the same address as later outputs arrive.
    std::list<Output> outputs;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* window = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wayland::ShmBuffer pixel;
    bool configured = false;
    // Set by the surface's enter event and matched against outputs at the end; if the surface
    // enters several outputs, the last one is kept.
    wl_output* entered = nullptr;

    // Role objects go before their surface, outputs and globals before the registry, and the
    // display is disconnected last.
    ~Probe() {
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (window) xdg_surface_destroy(window);
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
        pixel.Destroy();
        outputs.clear();
        if (layerShell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));  // version 1 has no destructor
        if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
        if (windows) xdg_wm_base_destroy(windows);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

// The compositor pings xdg_wm_base clients, and this answers each ping with a pong.
const xdg_wm_base_listener kWindowsListener{
    .ping = [](void*, xdg_wm_base* windows, uint32_t serial) { xdg_wm_base_pong(windows, serial); },
};

// The configure must be acknowledged before a buffer may be attached; configured is checked after
// the second round trip.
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

// Every wl_output announced is bound at version 2 and gets its own entry. Other interfaces fill
// only empty Probe slots through BindOnce, and the shell base gets its ping listener only when it
// was bound here.
const wl_registry_listener kRegistryListener{
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* p = static_cast<Probe*>(data);
        const wayland::Global g{registry, name, interface, version};
        if (g.Is(wl_output_interface)) {
            Output& o = p->outputs.emplace_back();
            o.output = g.Bind<wl_output>(wl_output_interface, 2);
            wayland::ListenToOutput(o.output, o);
            return;
        }
        g.BindOnce(p->compositor, wl_compositor_interface, 1);
        g.BindOnce(p->shm, wl_shm_interface, 1);
        g.BindOnce(p->xdgOutputs, zxdg_output_manager_v1_interface, 1);
        g.BindOnce(p->layerShell, zwlr_layer_shell_v1_interface, 1);
        if (g.BindOnce(p->windows, xdg_wm_base_interface, 1)) xdg_wm_base_add_listener(p->windows, &kWindowsListener, p);
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// The compositor's suggested size is ignored because the surface asked for 1 x 1.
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

}  // namespace

QRect ActiveOutput() {
    Probe p;
    // wl_display_connect(nullptr) itself uses WAYLAND_DISPLAY, so without that variable no
    // connection is attempted.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !(p.display = wl_display_connect(nullptr))) return {};
    const auto deadline = Clock::now() + kPatience;
    p.registry = wl_display_get_registry(p.display);
    wl_registry_add_listener(p.registry, &kRegistryListener, &p);
    // The first round trip delivers the globals. The probe needs either shell, a compositor, shm
    // and at least one output.
    if (!wayland::RoundTrip(p.display, deadline) || !(p.layerShell || p.windows) || !p.compositor || !p.shm ||
        p.outputs.empty())
        return {};
    // The xdg outputs are requested only now because the manager may be announced after the
    // outputs; their logical places arrive with the next round trip.
    if (p.xdgOutputs)
        for (Output& o : p.outputs) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(p.xdgOutputs, o.output);
            wayland::ListenToOutput(o.xdg, o);
        }
    p.surface = wl_compositor_create_surface(p.compositor);
    wl_surface_add_listener(p.surface, &kSurfaceListener, &p);
    // The layer shell is preferred. The null output leaves the choice of output to the compositor.
    if (p.layerShell) {
        p.layer = zwlr_layer_shell_v1_get_layer_surface(p.layerShell, p.surface, nullptr, kLayerBackground, "jostl");
        zwlr_layer_surface_v1_add_listener(p.layer, &kLayerListener, &p);
        zwlr_layer_surface_v1_set_anchor(p.layer, kAnchorTopLeft);
        zwlr_layer_surface_v1_set_size(p.layer, 1, 1);
    } else {
        p.window = xdg_wm_base_get_xdg_surface(p.windows, p.surface);
        xdg_surface_add_listener(p.window, &kWindowListener, &p);
        p.toplevel = xdg_surface_get_toplevel(p.window);
        xdg_toplevel_add_listener(p.toplevel, &kToplevelListener, &p);
    }
    // A first commit without a buffer asks for the configure; attaching a buffer before it is
    // acknowledged is not allowed.
    wl_surface_commit(p.surface);
    if (!wayland::RoundTrip(p.display, deadline) || !p.configured) return {};
    // ARGB8888 takes four bytes per pixel.
    if (!p.pixel.Create(p.shm, 1, 1, 4, WL_SHM_FORMAT_ARGB8888)) return {};
    wl_surface_attach(p.surface, p.pixel.buffer, 0, 0);
    wl_surface_damage(p.surface, 0, 0, 1, 1);
    wl_surface_commit(p.surface);
    // Only a surface that is mapped with a buffer enters an output, so this waits for that event
    // against the same deadline.
    if (!wayland::DispatchUntil(p.display, [&] { return p.entered != nullptr; }, deadline)) return {};
    // The entered proxy is looked up among the bound outputs; an output never bound here gives an
    // empty result.
    for (const Output& o : p.outputs)
        if (o.output == p.entered) return o.Logical();
    return {};
}
