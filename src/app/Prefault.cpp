/*
 * Asks the kernel to fault in a memory range ahead of use, for reading or writing, through
 * madvise's populate advice; without that advice in the headers both calls do nothing.
 */
#include "Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {
void Populate([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] int advice) {
#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    if (!begin || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounded down to its page, as madvise needs an aligned start: with 4096-byte pages, 0x1234
    // becomes 0x1000.
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    (void)madvise(reinterpret_cast<void*>(first), end - first, advice);
#endif
}
}  // namespace

#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
void PrefaultForWriting(const void* begin, std::size_t bytes) { Populate(begin, bytes, MADV_POPULATE_WRITE); }
void PrefaultForReading(const void* begin, std::size_t bytes) { Populate(begin, bytes, MADV_POPULATE_READ); }
#else
void PrefaultForWriting(const void* begin, std::size_t bytes) { Populate(begin, bytes, 0); }
void PrefaultForReading(const void* begin, std::size_t bytes) { Populate(begin, bytes, 0); }
#endif
