#pragma once
// The designed sizes are pixels at 96 dots per inch. On a denser screen every
// one of them grows by dpi / 96, through this one rule.
#include <cstdint>

#include "Geometry.h"

namespace jostl {

constexpr std::int32_t kDesignedDpi = 96;

struct Scale {
    std::int32_t dpi = kDesignedDpi;

    // Rounded to the nearest pixel, halves away from zero, each value on its
    // own: Qt scales a window's device-independent position and size so
    // (qRound of value × ratio), and the Windows program must show the same
    // sizes as the Linux one at the same scale (453 × 188 is 566 × 235 at
    // 125 % and 680 × 282 at 150 %).
    constexpr std::int32_t operator()(std::int32_t designed) const {
        const std::int64_t product = std::int64_t{designed} * dpi;
        const std::int64_t half = kDesignedDpi / 2;
        return static_cast<std::int32_t>(product >= 0 ? (product + half) / kDesignedDpi
                                                      : -((-product + half) / kDesignedDpi));
    }
    constexpr Size operator()(const Size& s) const { return {(*this)(s.width), (*this)(s.height)}; }
    constexpr Rect operator()(const Rect& r) const {
        return {(*this)(r.left), (*this)(r.top), (*this)(r.width), (*this)(r.height)};
    }
};

}  // namespace jostl
