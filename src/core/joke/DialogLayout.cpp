/*
 * Stacks the seven lines over the dialog from heights the caller measured, turns a file's font
 * size into points, and tests points against a rectangle.
 */
#include "DialogLayout.h"

#include <algorithm>

#include "DialogFrame.h"

namespace jostl {

std::array<Rect, kLineCount> StackLines(const Rect& dialog, const std::array<std::int32_t, kLineCount>& heights,
                                        Scale s, std::optional<std::int32_t> clientTop) {
    std::array<Rect, kLineCount> lines;
    std::int64_t top = std::int64_t{dialog.top} + s(30);
    // The designed frame's client area starts below its edge, caption bar
    // and the line under it; line 1 is this far below that.
    const std::int32_t belowClientTop = 30 - (kFrameWidth + kCaptionHeight + kCaptionGap);
    if (clientTop) top = std::max(top, std::int64_t{*clientTop} + s(belowClientTop));
    for (int n = 0; n < kLineCount; ++n) {
        // Negative heights count as zero; top is summed in 64 bits and clamped to the 32-bit
        // range, so many large heights cannot wrap.
        const std::int32_t height = std::max<std::int32_t>(heights[n], 0);
        lines[n] = {dialog.left + s(8), static_cast<std::int32_t>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)),
                    dialog.width - s(16), height};
        top += height;
    }
    return lines;
}

std::optional<std::int32_t> LinePointSize(std::int32_t size) {
    if (size == 0) return std::nullopt;
    // Negating in 64 bits keeps INT32_MIN representable: -12 gives 12, and 1000 gives 720.
    const std::int64_t magnitude = size < 0 ? -std::int64_t{size} : std::int64_t{size};
    return static_cast<std::int32_t>(std::min<std::int64_t>(magnitude, kMaxLinePoints));
}

bool StrictlyInside(const Rect& r, std::int32_t x, std::int32_t y) {
    const std::int64_t right = std::int64_t{r.left} + r.width;
    const std::int64_t bottom = std::int64_t{r.top} + r.height;
    return r.left < x && x < right && r.top < y && y < bottom;
}

}  // namespace jostl
