/*
 * Implements the program's shared compositor connection. Open connects, binds globals through the
 * registry listener and does two round trips, so the outputs' places and the seat's capabilities
 * are known when it returns. Listeners gathers static listener tables that cast their user data
 * back to the Connection or to one Output. RoundTrip and DispatchUntil wait only until a deadline,
 * and the destructor releases objects children first and disconnects last. The scanner's generated
 * protocol code is included here once.
 */
#include "wayland/Connection.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The scanner's glue for the protocols the program speaks, once for all its
// files, after the headers that declare its tables extern.
#include "wlr-layer-shell-unstable-v1-protocol.c"
#include "wlr-screencopy-unstable-v1-protocol.c"
#include "xdg-output-unstable-v1-protocol.c"
#include "xdg-shell-protocol.c"

namespace wayland {

QRect Output::Logical() const {
    if (logicalKnown) return logical;
    // In wl_output's transform enum, 90 and 270 degrees, flipped or not, have bit 0 set. A 1920 x
    // 1080 mode turned 90 degrees at scale 2 gives w 1080 and h 1920, so 540 x 960.
    const bool turned = transform & 1;  // 90° and 270°, flipped or not
    const int32_t w = turned ? modeHeight : modeWidth, h = turned ? modeWidth : modeHeight;
    // A scale of 0 or below is treated as 1, so the division always has a positive divisor.
    const int32_t s = std::max(scale, 1);
    return {x, y, w / s, h / s};
}

bool RoundTrip(wl_display* display, Clock::time_point until) {
    bool done = false;
    // One listener is shared by every call; each call's own done arrives as the user data.
    static const wl_callback_listener listener{[](void* data, wl_callback* cb, uint32_t) {
        *static_cast<bool*>(data) = true;
        wl_callback_destroy(cb);
    }};
    wl_callback* cb = wl_display_sync(display);
    wl_callback_add_listener(cb, &listener, &done);
    // The callback sets done while events are dispatched.
    if (DispatchUntil(display, [&] { return done; }, until)) return true;
    // Not answered: the callback must not write into `done` later.
    wl_callback_destroy(cb);
    return false;
}

struct Connection::Listeners {
    // Each proxy's user data is the Connection or the Output it was registered with, and these
    // casts restore it.
    static Connection& Of(void* data) { return *static_cast<Connection*>(data); }
    static Output& OutputOf(void* data) { return *static_cast<Output*>(data); }

    static constexpr xdg_wm_base_listener kWindows{
        .ping = [](void*, xdg_wm_base* windows, uint32_t serial) { xdg_wm_base_pong(windows, serial); },
    };

    // Only the position and transform are kept; the physical size, subpixel layout, make and model
    // are ignored.
    static constexpr wl_output_listener kOutput{
        .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t transform) {
            Output& o = OutputOf(data);
            o.x = x;
            o.y = y;
            o.transform = transform;
        },
        .mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            Output& o = OutputOf(data);
            // Only the current mode counts; other advertised modes are skipped.
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                o.modeWidth = width;
                o.modeHeight = height;
            }
        },
        .done = [](void*, wl_output*) {},
        .scale = [](void* data, wl_output*, int32_t factor) { OutputOf(data).scale = factor; },
        .name = nullptr,  // version 4; bound as 2
        .description = nullptr,
    };

    static constexpr zxdg_output_v1_listener kXdgOutput{
        .logical_position = [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            OutputOf(data).logical.moveTo(x, y);
        },
        .logical_size = [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            Output& o = OutputOf(data);
            o.logical.setSize({width, height});
            // The logical place counts only once a positive size has arrived; until then Logical()
            // works it out from the mode.
            o.logicalKnown = width > 0 && height > 0;
        },
        .done = [](void*, zxdg_output_v1*) {},
    };

    static constexpr wl_seat_listener kSeat{
        .capabilities = [](void* data, wl_seat*, uint32_t caps) {
            Connection& c = Of(data);
            // The capabilities can change later, and MakePointer makes the pointer at most once,
            // as soon as both a handler and the capability exist.
            c.seatCapabilities_ = caps;
            c.MakePointer();
        },
        .name = [](void*, wl_seat*, const char*) {},
    };

    // pointer_ is made only by MakePointer, which requires a handler, so these events always find
    // pointerHandler_ set.
    static constexpr wl_pointer_listener kPointer{
        .enter = [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            Of(data).pointerHandler_->Entered(pointer, serial, surface,
                                              QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
        },
        .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { Of(data).pointerHandler_->Left(); },
        .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            Of(data).pointerHandler_->Moved(QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
        },
        .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            // Only presses reach the handler; releases and the button's identity are dropped.
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) Of(data).pointerHandler_->Pressed();
        },
        .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
        .frame = nullptr,
        .axis_source = nullptr,
        .axis_stop = nullptr,
        .axis_discrete = nullptr,
        .axis_value120 = nullptr,  // version 8; bound as 1
    };

    static constexpr wl_registry_listener kRegistry{
        .global = [](void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
            Connection& c = Of(data);
            const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
            // The first global of an interface, at the older of the two versions.
            const auto bind = [&](auto*& slot, const wl_interface& i, uint32_t wanted) {
                if (slot || !is(i)) return false;
                slot = static_cast<std::remove_reference_t<decltype(slot)>>(
                    wl_registry_bind(c.registry_, name, &i, std::min(version, wanted)));
                return true;
            };
            // Every output is bound, not just the first, and no other interface can match its
            // name.
            if (is(wl_output_interface)) return c.AddOutput(name, version);
            // compositorVersion records the version actually bound, the same minimum.
            if (bind(c.compositor, wl_compositor_interface, 4)) c.compositorVersion = std::min(version, 4u);
            bind(c.shm, wl_shm_interface, 1);
            bind(c.layerShell, zwlr_layer_shell_v1_interface, 1);
            bind(c.screencopy, zwlr_screencopy_manager_v1_interface, 1);
            bind(c.xdgOutputs_, zxdg_output_manager_v1_interface, 1);
            if (bind(c.windows, xdg_wm_base_interface, 1)) xdg_wm_base_add_listener(c.windows, &kWindows, &c);
            if (bind(c.seat_, wl_seat_interface, 1)) wl_seat_add_listener(c.seat_, &kSeat, &c);
        },
        .global_remove = [](void* data, wl_registry*, uint32_t name) {
            Connection& c = Of(data);
            for (Output& o : c.outputs)
                if (o.name == name && !o.gone) {
                    if (c.outputGone) c.outputGone(o);
                    o.gone = true;
                }
        },
    };
};

std::unique_ptr<Connection> Connection::Open(Clock::time_point deadline) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<Connection> c(new Connection(display));
    c->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(c->registry_, &Listeners::kRegistry, c.get());
    // This first round trip delivers the globals and queues the requests the output listeners will
    // answer.
    if (!c->RoundTrip(deadline) || c->outputs.empty()) return nullptr;
    // xdg-output may have been announced after the outputs.
    for (Output& o : c->outputs) c->DescribeOutput(o);
    // The outputs' places and the seat's capabilities.
    if (!c->RoundTrip(deadline)) return nullptr;
    return c;
}

// The pointer goes before its seat and each xdg output before its wl_output; then the globals and
// the registry, and the display last.
Connection::~Connection() {
    if (pointer_) wl_pointer_destroy(pointer_);
    if (seat_) wl_seat_destroy(seat_);
    for (Output& o : outputs) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        if (o.output) wl_output_destroy(o.output);
    }
    if (windows) xdg_wm_base_destroy(windows);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
    if (layerShell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));  // version 1 has no destructor
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display);
}

void Connection::AddOutput(uint32_t name, uint32_t version) {
    Output& o = outputs.emplace_back();
    o.name = name;
    // Version 2 at most matches kOutput, whose name and description entries are null.
    o.output = static_cast<wl_output*>(wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 2u)));
    wl_output_add_listener(o.output, &Listeners::kOutput, &o);
    // This covers a manager announced before the output; Open's loop covers one announced after.
    DescribeOutput(o);
}

void Connection::DescribeOutput(Output& o) {
    // The guard keeps an output from getting a second xdg output when both AddOutput and Open's
    // loop reach it.
    if (o.xdg || !xdgOutputs_) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o.output);
    zxdg_output_v1_add_listener(o.xdg, &Listeners::kXdgOutput, &o);
}

bool Connection::ListenToPointer(PointerHandler& handler) {
    pointerHandler_ = &handler;
    MakePointer();
    // False means the seat has no pointer yet; a later capabilities event can still make one for
    // this handler.
    return pointer_ != nullptr;
}

void Connection::MakePointer() {
    // The capability bit is set only by the seat's event, so seat_ is bound whenever the check
    // passes.
    if (pointer_ || !pointerHandler_ || !(seatCapabilities_ & WL_SEAT_CAPABILITY_POINTER)) return;
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &Listeners::kPointer, this);
}

// This is a linear search; it gives null for an unknown proxy and still finds outputs marked gone.
Output* Connection::OutputOf(wl_output* output) {
    for (Output& o : outputs)
        if (o.output == output) return &o;
    return nullptr;
}

}  // namespace wayland
