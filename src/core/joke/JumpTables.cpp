/*
 * Lays out the joke's buttons. ComputeHomePositions puts the three joke buttons and the Quit
 * button in one row below the dialog's top. FillJumpTables then gives each joke button 32 jump
 * places: two fixed dodges measured from that row, then thirty drawn from a fixed-seed generator.
 * A JumpCursor walks one table, returning entries 1 to 32 in a cycle. Coordinate sums are done in
 * 64 bits and wrapped to 32, so they wrap instead of overflowing.
 */
#include "JumpTables.h"

namespace jostl {

namespace {
// Modular 32-bit arithmetic: on absurd screens (narrower than 200 pixels) the
// draw's range wraps as unsigned, and the sums must not overflow signed types.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
}  // namespace

std::uint32_t RandomLcg::R(std::uint32_t n) {
    // The state is multiplied, added to and wrapped modulo 2^32 as unsigned; since it starts at 0,
    // the first state is 1.
    state_ = state_ * 134775813u + 1u;
    // The state times n, shifted down 32 bits, maps the state's fraction of 2^32 onto 0 .. n - 1
    // without division; e.g. state 2^31 with n 600 gives 300, and n 0 gives 0.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
}

HomePlaces ComputeHomePositions(const Rect& dialog, const std::array<Size, kJokeButtons>& jokeSizes,
                                const Size& exitSize, Scale s) {
    HomePlaces home;
    const std::int32_t top = Wrap(std::int64_t{dialog.top} + s(148));
    home.joke[ButtonA] = {Wrap(std::int64_t{dialog.left} + s(10)), top};
    // Each joke button starts after the previous one's actual width plus a scaled gap of 30; e.g.
    // at scale 1, A at left 10 with width 75 puts B at 115.
    home.joke[ButtonB] = {Wrap(std::int64_t{home.joke[ButtonA].left} + jokeSizes[ButtonA].width + s(30)), top};
    home.joke[ButtonC] = {Wrap(std::int64_t{home.joke[ButtonB].left} + jokeSizes[ButtonB].width + s(30)), top};
    // Quit is right-aligned, its right edge s(10) inside the dialog's right edge.
    home.exit = {Wrap(std::int64_t{dialog.left} + dialog.width - (std::int64_t{exitSize.width} + s(10))), top};
    return home;
}

JumpTables FillJumpTables(const HomePlaces& home, const Rect& dialog,
                          const std::array<Size, kJokeButtons>& sizes, std::int32_t screenWidth,
                          std::int32_t screenHeight, Scale s) {
    const auto& [a, b, c] = home.joke;
    const auto& [sa, sb, sc] = sizes;
    JumpTables t;
    // Entries 1 and 2 are dodges from the home row: A goes up two heights, then over to C's
    // column; B goes up, then left of itself; C goes up near the dialog's right side, then just
    // right of home.
    t[ButtonA][0] = {a.left, Wrap(a.top - 2 * std::int64_t{sa.height})};
    t[ButtonA][1] = {Wrap(c.left - std::int64_t{s(5)}), Wrap(a.top - 2 * std::int64_t{sa.height})};
    t[ButtonB][0] = {b.left, Wrap(b.top - 2 * std::int64_t{sb.height})};
    t[ButtonB][1] = {Wrap(b.left - (std::int64_t{sb.width} + s(24))), Wrap(b.top - std::int64_t{sb.height / 2})};
    t[ButtonC][0] = {Wrap(std::int64_t{dialog.left} + (std::int64_t{dialog.width} - s(80))),
                     Wrap(c.top - 3 * std::int64_t{sc.height})};
    t[ButtonC][1] = {Wrap(c.left + std::int64_t{s(10)}), Wrap(c.top - 2 * std::int64_t{sc.height})};

    // A fresh generator for each fill, starting from state 0, so the same inputs always give the
    // same tables.
    RandomLcg random;
    const std::int32_t margin = s(100);
    // The range is the screen less a margin on each side; below 2 × margin the difference is
    // negative and wraps to a huge unsigned range.
    const auto xRange = static_cast<std::uint32_t>(Wrap(std::int64_t{screenWidth} - 2 * std::int64_t{margin}));
    const auto yRange = static_cast<std::uint32_t>(Wrap(std::int64_t{screenHeight} - 2 * std::int64_t{margin}));
    const auto draw = [&](std::uint32_t range, std::int32_t extent) {
        // E.g. screen width 1920 at scale 1 gives a range of 1720, so a 75-wide button's left lies
        // in 25 .. 1744.
        return Wrap(std::int64_t{random.R(range)} + margin - extent);
    };
    // The button loop is inner, so draws interleave A, B, C per entry, with left before top;
    // changing either order changes every drawn place.
    for (int k = 2; k < kJumpPlaces; ++k) {
        for (int button = ButtonA; button <= ButtonC; ++button) {
            const std::int32_t left = draw(xRange, sizes[button].width);
            const std::int32_t top = draw(yRange, sizes[button].height);
            t[button][k] = {left, top};
        }
    }
    return t;
}

const Point& JumpCursor::Next(const JumpTable& table) {
    // index_ counts from 1, so its place is table[index_ - 1]; the returned reference points into
    // the caller's table.
    const Point& place = table[index_ - 1];
    // After 32 the cursor returns to 1, so the 33rd call repeats the first place.
    index_ = index_ >= kJumpPlaces ? 1 : index_ + 1;
    return place;
}

}  // namespace jostl
