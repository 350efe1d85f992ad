/*
 * Asks the kernel to map a buffer's pages ahead of use with madvise's populate advice, for writing
 * or for reading. Where the headers lack those flags, the advice is 0 and Populate does nothing,
 * so the pages fault in on first touch.
 */
#include "process/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
constexpr int kForReading = MADV_POPULATE_READ;
constexpr int kForWriting = MADV_POPULATE_WRITE;
#else
// Older headers: the pages are mapped one by one when first touched.
constexpr int kForReading = 0;
constexpr int kForWriting = 0;
#endif

void Populate(const void* begin, std::size_t bytes, int advice) {
    if (advice == 0 || !begin || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start. With 4096-byte pages and begin at 0x1234, first is
    // 0x1000, and the length end minus first still covers the partly used first page. The result
    // is ignored because this is only best effort.
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    (void)madvise(reinterpret_cast<void*>(first), end - first, advice);
}

}  // namespace

void PrefaultForWriting(const void* begin, std::size_t bytes) { Populate(begin, bytes, kForWriting); }
void PrefaultForReading(const void* begin, std::size_t bytes) { Populate(begin, bytes, kForReading); }
