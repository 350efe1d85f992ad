/*
 * Creates and tears down layer-shell surfaces on the program's own connection. Make builds a
 * wl_surface with its layer role and registers the configure and closed listener with this object
 * as its data; CoverOutput or BackgroundPixel then set anchor and size and commit once, so the
 * compositor answers with a configure. The listener acknowledges it, records the first size and
 * sets configured, after which Show can attach a buffer. Drop serves the destructor, Make and the
 * closed event alike, so it leaves the object ready to be made again.
 */
#include "wayland/LayerSurface.h"

#include "wayland/Connection.h"
#include "wayland/ShmBuffer.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace wayland {

namespace {

constexpr uint32_t kLayerBackground = 0;
constexpr uint32_t kLayerOverlay = 3;
constexpr uint32_t kAnchorTop = 1, kAnchorBottom = 2, kAnchorLeft = 4, kAnchorRight = 8;

const zwlr_layer_surface_v1_listener kListener{
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
        auto* s = static_cast<LayerSurface*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        // Only the first configure sets the size, and Drop keeps it, so a surface made again keeps
        // the earlier size.
        if (s->size.isEmpty()) s->size = QSize(int(width), int(height));
        s->configured = true;
    },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->Drop(); },
};

}  // namespace

void LayerSurface::Make(Connection& c, wl_output* output, uint32_t layer) {
    // A second Make on the same object first destroys the previous surface and role, so none is
    // leaked.
    Drop();
    surface = wl_compositor_create_surface(c.compositor);
    layer_ = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, surface, output, layer, "jostl");
    zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
}

void LayerSurface::CoverOutput(Connection& c, const Output& output) {
    Make(c, output.output, kLayerOverlay);
    // All four edges anchored with no size set, so the compositor sizes it to the whole output; an
    // exclusive zone of -1 keeps other surfaces' zones from moving it aside.
    zwlr_layer_surface_v1_set_anchor(layer_, kAnchorTop | kAnchorBottom | kAnchorLeft | kAnchorRight);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    wl_surface_commit(surface);
}

void LayerSurface::BackgroundPixel(Connection& c) {
    Make(c, nullptr, kLayerBackground);
    zwlr_layer_surface_v1_set_anchor(layer_, kAnchorTop | kAnchorLeft);
    zwlr_layer_surface_v1_set_size(layer_, 1, 1);
    wl_surface_commit(surface);
}

void LayerSurface::Show(const ShmBuffer& buffer, int32_t scale) {
    if (!surface) return;
    buffer.ShowOn(surface, scale);
    shown = true;
}

void LayerSurface::Drop() {
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (surface) wl_surface_destroy(surface);
    layer_ = nullptr;
    surface = nullptr;
    configured = shown = false;
}

}  // namespace wayland
