/*
 * Asks the compositor which output it would give a new window. It shows a one-pixel layer surface
 * on a separate Wayland connection and sees which output that surface enters. The registry handler
 * binds the globals and collects the outputs, the configure handler acknowledges, and the enter
 * handler records the output. ActiveOutput runs these steps in order under a single deadline.
 * Probe owns every object and releases them in its destructor at whichever step gives up, and any
 * failure yields an empty rectangle.
 */
#include "ActiveOutput.h"

#include <wayland-client.h>

#include <cstring>
#include <list>

#include "WaylandClient.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

using wayland::Clock;

constexpr uint32_t kLayerBackground = 0;
// Anchor bits of the layer-shell protocol: top (1) and left (4), which pin the pixel to a corner.
constexpr uint32_t kAnchorTopLeft = 1 | 4;
// Round trips the compositor answers at once; the surface enters its output
// as it is mapped.
constexpr std::chrono::milliseconds kPatience{1000};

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
// its active one.
struct Probe {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    // A list, because each Output is passed by reference to ListenToOutput while more outputs are
    // still being appended, and a list never relocates its elements.
    std::list<Output> outputs;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wayland::ShmBuffer pixel;
    bool configured = false;
    wl_output* entered = nullptr;

    // Children go before the objects that made them, and the display is disconnected last.
    ~Probe() {
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
        pixel.Destroy();
        outputs.clear();
        if (layerShell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));  // version 1 has no destructor
        if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

const wl_registry_listener kRegistryListener{
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* p = static_cast<Probe*>(data);
        const wayland::Global g{registry, name, interface, version};
        if (g.Is(wl_output_interface)) {
            Output& o = p->outputs.emplace_back();
            o.output = g.Bind<wl_output>(wl_output_interface, 2);
            wayland::ListenToOutput(o.output, o);
            // Returning here keeps an output global from being tried against the other interfaces.
            return;
        }
        g.BindOnce(p->compositor, wl_compositor_interface, 1);
        g.BindOnce(p->shm, wl_shm_interface, 1);
        g.BindOnce(p->xdgOutputs, zxdg_output_manager_v1_interface, 1);
        g.BindOnce(p->layerShell, zwlr_layer_shell_v1_interface, 1);
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const zwlr_layer_surface_v1_listener kLayerListener{
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
        // The configure must be acknowledged before a buffer may be attached; configured gates
        // that step.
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
    // Without WAYLAND_DISPLAY no connection is tried, and the result is an empty rectangle at
    // once.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !(p.display = wl_display_connect(nullptr))) return {};
    // One deadline for every wait keeps the whole probe within kPatience.
    const auto deadline = Clock::now() + kPatience;
    p.registry = wl_display_get_registry(p.display);
    wl_registry_add_listener(p.registry, &kRegistryListener, &p);
    // The first round trip delivers the globals. The layer shell, compositor, shm and at least one
    // output are required; the xdg output manager is optional.
    if (!wayland::RoundTrip(p.display, deadline) || !p.layerShell || !p.compositor || !p.shm || p.outputs.empty()) return {};
    // xdg outputs are requested only after the round trip, when the manager and every output are
    // known, whatever order they were announced in.
    if (p.xdgOutputs)
        for (Output& o : p.outputs) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(p.xdgOutputs, o.output);
            wayland::ListenToOutput(o.xdg, o);
        }
    p.surface = wl_compositor_create_surface(p.compositor);
    wl_surface_add_listener(p.surface, &kSurfaceListener, &p);
    p.layer = zwlr_layer_shell_v1_get_layer_surface(p.layerShell, p.surface, nullptr, kLayerBackground, "jostl");
    zwlr_layer_surface_v1_add_listener(p.layer, &kLayerListener, &p);
    zwlr_layer_surface_v1_set_anchor(p.layer, kAnchorTopLeft);
    zwlr_layer_surface_v1_set_size(p.layer, 1, 1);
    // A first commit with no buffer asks for the configure that the next round trip waits for.
    wl_surface_commit(p.surface);
    if (!wayland::RoundTrip(p.display, deadline) || !p.configured) return {};
    // A 1×1 ARGB buffer, 4 bytes per row.
    if (!p.pixel.Create(p.shm, 1, 1, 4, WL_SHM_FORMAT_ARGB8888)) return {};
    wl_surface_attach(p.surface, p.pixel.buffer, 0, 0);
    wl_surface_damage(p.surface, 0, 0, 1, 1);
    wl_surface_commit(p.surface);
    if (!wayland::DispatchUntil(p.display, [&] { return p.entered != nullptr; }, deadline)) return {};
    // An entered output that is not among those bound gives an empty rectangle.
    for (const Output& o : p.outputs)
        if (o.output == p.entered) return o.Logical();
    return {};
}
