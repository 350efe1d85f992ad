#pragma once
// A shared-memory buffer the compositor reads from or writes into.
#include <sys/mman.h>
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

namespace wayland {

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

    // Shown on `surface`, at `scale` device pixels to a logical one (a scale
    // above 1 needs the compositor's version 3).
    void ShowOn(wl_surface* surface, int32_t scale = 1) const;
};

}  // namespace wayland
