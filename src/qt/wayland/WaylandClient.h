#pragma once
// What the program's own connections to the session's compositor share: the
// outputs' places and shared-memory buffers. (Qt keeps its connection to
// itself, and through Xwayland has none.)
#include <QRect>

#include <poll.h>
#include <sys/mman.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland {

// A shared-memory buffer the compositor reads from or writes into.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    void* data = MAP_FAILED;
    size_t size = 0;

    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer() { Destroy(); }
    // Before the connection goes: the buffer is the compositor's object.
    void Destroy();

    // All zero at first. False when it cannot be had.
    bool Create(wl_shm* shm, int32_t width, int32_t height, int32_t stride, uint32_t format);
};

// Where an output stands in the desktop's logical coordinates, as its events
// tell: xdg-output's logical place where the compositor offers it, otherwise
// worked out from the mode, the transform and the scale.
struct OutputPlace {
    int32_t x = 0, y = 0, transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int32_t modeWidth = 0, modeHeight = 0, scale = 1;
    bool logicalKnown = false;
    QRect logical;

    QRect Logical() const;
};

// One global the registry announces, bound at the older of the program's
// and the compositor's versions of its interface.
struct Global {
    wl_registry* registry;
    uint32_t name;
    const char* interface;
    uint32_t version;

    bool Is(const wl_interface& i) const { return std::strcmp(interface, i.name) == 0; }
    template <class Proxy>
    Proxy* Bind(const wl_interface& i, uint32_t wanted) const {
        return static_cast<Proxy*>(wl_registry_bind(registry, name, &i, std::min(version, wanted)));
    }
    // Binds the first global of that interface into `slot`; true when it did.
    template <class Proxy>
    bool BindOnce(Proxy*& slot, const wl_interface& i, uint32_t wanted) const {
        if (slot || !Is(i)) return false;
        slot = Bind<Proxy>(i, wanted);
        return true;
    }
};

using Clock = std::chrono::steady_clock;

// Reads and dispatches events until done() or the deadline; false on the
// deadline or a broken connection.
template <class Done>
bool DispatchUntil(wl_display* display, Done done, Clock::time_point until) {
    while (!done()) {
        if (wl_display_dispatch_pending(display) < 0) return false;
        if (done()) return true;
        if (wl_display_flush(display) < 0 && errno != EAGAIN) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return false;
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, int(left)) <= 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (wl_display_read_events(display) < 0) return false;
    }
    return true;
}

// Until the compositor has handled every request sent so far.
bool RoundTrip(wl_display* display, Clock::time_point until);

// The listeners that keep `place` up to date (`place` must outlive them).
void ListenToOutput(wl_output* output, OutputPlace& place);
void ListenToOutput(zxdg_output_v1* output, OutputPlace& place);

}  // namespace wayland
