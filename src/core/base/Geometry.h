#pragma once
// Plain pixel geometry shared by the layouts: signed 32-bit coordinates.
#include <cstdint>

namespace jostl {

struct Point {
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// A window of this outer size centred on a screen: halves taken of the space
// left, as a window centred on the screen is.
constexpr Rect CentredOn(const Rect& screen, Size outer) {
    return {screen.left + (screen.width - outer.width) / 2, screen.top + (screen.height - outer.height) / 2, outer.width,
            outer.height};
}

}  // namespace jostl
