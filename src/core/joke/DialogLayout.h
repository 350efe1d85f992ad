#pragma once
// Where the dialog's seven lines stand over the picture of the dialog.
#include <array>
#include <cstdint>
#include <optional>

#include "settings/JokeSettings.h"
#include "JumpTables.h"
#include "base/Scale.h"

namespace jostl {

// Line 1 starts 30 pixels below the dialog's top edge, 8 in from its left and
// 16 narrower than it (designed pixels, scaled); each further line starts
// where the one above ends, so a line in a large font pushes the later ones
// down. Nothing is clipped. Line 1 stands just under the caption bar: where
// the client area is known to start lower than the designed frame's (a
// window manager's taller caption bar), line 1 keeps its designed distance
// from the client area's top instead, and all lines move down with it.
std::array<Rect, kLineCount> StackLines(const Rect& dialog, const std::array<std::int32_t, kLineCount>& heights,
                                        Scale scale = {}, std::optional<std::int32_t> clientTop = std::nullopt);

// Largest line font, in points: a size from the file beyond it would only ask
// the font engine for glyphs far taller than any screen.
constexpr std::int32_t kMaxLinePoints = 720;

// The point size a line is drawn in: none (keep the window's font size) for 0,
// the magnitude for a negative size, and at most kMaxLinePoints.
std::optional<std::int32_t> LinePointSize(std::int32_t size);

// True when (x, y) lies strictly inside the rectangle: its edges count as outside.
bool StrictlyInside(const Rect& r, std::int32_t x, std::int32_t y);

}  // namespace jostl
