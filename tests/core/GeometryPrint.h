#pragma once
// Rectangles as GoogleTest prints them in a failed comparison.
#include <ostream>

#include "base/Geometry.h"

namespace jostl {
inline void PrintTo(const Rect& b, std::ostream* os) {
    *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
}  // namespace jostl
