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
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace jostl
