/*
 * Holds what the program's own Wayland connections share: the protocol glue compiled once,
 * shared-memory buffers, a round trip bounded by a deadline, and listeners that fill an
 * OutputPlace. The output listeners write straight into the OutputPlace passed as their data.
 * Logical prefers the xdg-output rectangle once a positive size has arrived, and otherwise derives
 * one from the current mode, transform and scale.
 */
#include "wayland/WaylandClient.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The scanner's glue for the protocols the program speaks, once for all its
// files, after the headers that declare its tables extern.
#include "wlr-layer-shell-unstable-v1-protocol.c"
#include "wlr-screencopy-unstable-v1-protocol.c"
#include "xdg-output-unstable-v1-protocol.c"
#include "xdg-shell-protocol.c"

namespace wayland {

void ShmBuffer::Destroy() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
    buffer = nullptr;
    data = MAP_FAILED;
}

bool ShmBuffer::Create(wl_shm* shm, int32_t width, int32_t height, int32_t stride, uint32_t format) {
    // size is stored before any check, so Destroy unmaps exactly the length that was mapped.
    size = size_t(stride) * size_t(height);
    if (!shm || width <= 0 || height <= 0 || stride < width * 4 || size > size_t(INT32_MAX)) return false;
    const int fd = memfd_create("jostl", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return false;
    }
    data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
    buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer != nullptr;
}

QRect OutputPlace::Logical() const {
    if (logicalKnown) return logical;
    // Odd transform values are the quarter turns, where width and height swap; a 1920x1080 mode
    // turned 90° at scale 2 gives 540x960.
    const bool turned = transform & 1;  // 90° and 270°, flipped or not
    const int32_t w = turned ? modeHeight : modeWidth, h = turned ? modeWidth : modeHeight;
    // A scale of zero or below counts as 1, so the division never is by zero.
    const int32_t s = std::max(scale, 1);
    return {x, y, w / s, h / s};
}

bool RoundTrip(wl_display* display, Clock::time_point until) {
    bool done = false;
    static const wl_callback_listener listener{[](void* data, wl_callback* cb, uint32_t) {
        *static_cast<bool*>(data) = true;
        wl_callback_destroy(cb);
    }};
    // The sync callback fires only after every earlier request has been handled; done lives on
    // this stack frame, so the callback may write it only while this call waits.
    wl_callback* cb = wl_display_sync(display);
    wl_callback_add_listener(cb, &listener, &done);
    // DispatchUntil returns false on the deadline or a broken connection, and both leave the
    // callback pending.
    if (DispatchUntil(display, [&] { return done; }, until)) return true;
    // Not answered: the callback must not write into `done` later.
    wl_callback_destroy(cb);
    return false;
}

namespace {

const wl_output_listener kOutputListener{
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t transform) {
        auto* o = static_cast<OutputPlace*>(data);
        o->x = x;
        o->y = y;
        o->transform = transform;
    },
    .mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* o = static_cast<OutputPlace*>(data);
        // Other advertised modes arrive too; only the current one is kept, so they cannot
        // overwrite it.
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            o->modeWidth = width;
            o->modeHeight = height;
        }
    },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*, int32_t factor) { static_cast<OutputPlace*>(data)->scale = factor; },
    .name = nullptr,  // version 4; bound as 2
    .description = nullptr,
};

const zxdg_output_v1_listener kXdgOutputListener{
    .logical_position = [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        static_cast<OutputPlace*>(data)->logical.moveTo(x, y);
    },
    .logical_size = [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto* o = static_cast<OutputPlace*>(data);
        o->logical.setSize({width, height});
        // A zero or negative size leaves logicalKnown false, so Logical falls back to the mode.
        o->logicalKnown = width > 0 && height > 0;
    },
    .done = [](void*, zxdg_output_v1*) {},
};

}  // namespace

void ListenToOutput(wl_output* output, OutputPlace& place) { wl_output_add_listener(output, &kOutputListener, &place); }

void ListenToOutput(zxdg_output_v1* output, OutputPlace& place) {
    zxdg_output_v1_add_listener(output, &kXdgOutputListener, &place);
}

}  // namespace wayland
