#pragma once
// The program's own connection to the session's compositor, for what Qt does
// not speak (Qt keeps its connection to itself, and through Xwayland has
// none): the globals bound once, the outputs with their places, the seat's
// pointer, and the teardown in one order. The screencopy, the covers and the
// question where new windows go each open one: an open costs about 0.2 ms on
// sway, and a connection's end takes everything made on it along (the
// screencopy's overlays, so the pointer shows again) and nothing of another's;
// a compositor that ends one for a fault leaves the others working.
#include <QPointF>
#include <QRect>

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <list>
#include <memory>

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace wayland {

using Clock = std::chrono::steady_clock;

// One output as its events tell it.
struct Output {
    uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    int32_t x = 0, y = 0, transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int32_t modeWidth = 0, modeHeight = 0, scale = 1;
    bool logicalKnown = false;
    QRect logical;
    bool gone = false;  // unplugged: kept, so that no one holds a dangling output

    // Where it stands in the desktop's logical coordinates: xdg-output's
    // logical place where the compositor offers it, otherwise worked out from
    // the mode, the transform and the scale.
    QRect Logical() const;
};

// What the pointer does over the connection's surfaces. Positions are in the
// surface's own logical coordinates.
class PointerHandler {
public:
    virtual void Entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, QPointF at) = 0;
    virtual void Left() {}
    virtual void Moved(QPointF) {}
    virtual void Pressed() {}

protected:
    ~PointerHandler() = default;
};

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

class Connection {
public:
    // The session's compositor (WAYLAND_DISPLAY), whichever platform Qt
    // speaks, with every global below bound that it offers and the outputs'
    // places and the seat known. Null where there is none, it has no output,
    // or it does not answer by the deadline.
    static std::unique_ptr<Connection> Open(Clock::time_point deadline);
    // Whatever the users made on the connection must be gone before it.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Null where the compositor does not offer it.
    wl_display* const display;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;  // 4 at most
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    xdg_wm_base* windows = nullptr;
    // In the registry's order; the addresses stay.
    std::list<Output> outputs;

    // Events go to `handler` from now on; a pointer is made where the seat
    // has one (true when there is one now). One handler a connection; it must
    // outlive the connection's dispatching.
    bool ListenToPointer(PointerHandler& handler);
    // Told of an output unplugged, before it is marked gone.
    std::function<void(Output&)> outputGone;

    Output* OutputOf(wl_output* output);

    template <class Done>
    bool DispatchUntil(Done done, Clock::time_point until) {
        return wayland::DispatchUntil(display, done, until);
    }
    bool RoundTrip(Clock::time_point until) { return wayland::RoundTrip(display, until); }

private:
    explicit Connection(wl_display* d) : display(d) {}
    void AddOutput(uint32_t name, uint32_t version);
    void DescribeOutput(Output& o);
    void MakePointer();

    struct Listeners;
    wl_registry* registry_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatCapabilities_ = 0;
    wl_pointer* pointer_ = nullptr;
    PointerHandler* pointerHandler_ = nullptr;
};

}  // namespace wayland
