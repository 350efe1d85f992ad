/*
 * Backs a wl_buffer with an anonymous memfd mapped shared into this process, so pixels written
 * through data are what the compositor reads. Create sets up the file, mapping, pool and buffer in
 * that order; Destroy undoes the buffer and the mapping; ShowOn attaches, damages and commits.
 */
#include "wayland/ShmBuffer.h"

#include <unistd.h>

#include <climits>

namespace wayland {

void ShmBuffer::Destroy() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
    buffer = nullptr;
    data = MAP_FAILED;
}

bool ShmBuffer::Create(wl_shm* shm, int32_t width, int32_t height, int32_t stride, uint32_t format) {
    size = size_t(stride) * size_t(height);
    // The stride must cover four bytes a pixel and the size must fit the pool's int32; for example
    // 1920x1080 at stride 7680 gives 8,294,400 bytes.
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
    // The pool and fd can go once the buffer exists: the buffer keeps the memory, and this side
    // keeps its mapping in data.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer != nullptr;
}

void ShmBuffer::ShowOn(wl_surface* surface, int32_t scale) const {
    if (scale > 1) wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, buffer, 0, 0);
    // Damage of INT32_MAX each way marks the whole surface, whatever its size.
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface);
}

}  // namespace wayland
