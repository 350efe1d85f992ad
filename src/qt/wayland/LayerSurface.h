#pragma once
// A surface of the compositor's layer shell (wlroots, KWin) on a connection
// of the program's own: outside every window's stacking, on the output it
// names or the one the compositor chooses.
#include <QSize>

#include <wayland-client.h>

struct zwlr_layer_surface_v1;

namespace wayland {

class Connection;
struct Output;
struct ShmBuffer;

class LayerSurface {
public:
    LayerSurface() = default;
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;
    ~LayerSurface() { Drop(); }

    // Over the whole of `output`, above full-screen windows, taking no
    // keyboard and pushing nothing aside. Unmapped until shown.
    void CoverOutput(Connection& c, const Output& output);
    // One pixel in the background layer, at the top left corner of the
    // output the compositor puts it on: its active one.
    void BackgroundPixel(Connection& c);
    // `buffer` shown (ShmBuffer::ShowOn).
    void Show(const ShmBuffer& buffer, int32_t scale = 1);
    // Gone (not unmapped, which compositors take differently); the compositor
    // drops it too where it closes it (its output unplugged).
    void Drop();

    wl_surface* surface = nullptr;
    bool configured = false;  // the compositor's configure acknowledged
    bool shown = false;
    QSize size;               // logical, as the first configure gave it; kept past a drop

private:
    void Make(Connection& c, wl_output* output, uint32_t layer);

    zwlr_layer_surface_v1* layer_ = nullptr;
};

}  // namespace wayland
