#pragma once
#include <cstddef>

// Maps every page of a large buffer in one call before it is first touched.
// Touching a fresh screen-sized buffer page by page costs one fault per 4 KiB;
// on the virtual machines measured a fault took about 12 us, a tenth of a
// second for a 3840 x 2160 picture, while one populate call took 10 ms.
// Best effort: where the system cannot, the pages fault in as usual.
void PrefaultForWriting(const void* begin, std::size_t bytes);
// For memory another process has filled: map it only once it is filled.
void PrefaultForReading(const void* begin, std::size_t bytes);
