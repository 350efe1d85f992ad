#pragma once
// Where the joke buttons stand and where they jump: the home places beside the
// dialog and one fixed table of 32 places per button.
#include <array>
#include <cstdint>

#include "base/Geometry.h"
#include "base/Scale.h"

namespace jostl {

// The joke's own generator. Its seed is fixed, so every run jumps the same way.
class RandomLcg {
public:
    // Steps the state, then scales it into 0 .. n - 1 (n taken as unsigned).
    std::uint32_t R(std::uint32_t n);
    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

enum JokeButton { ButtonA = 0, ButtonB = 1, ButtonC = 2 };
constexpr int kJokeButtons = 3;
constexpr int kJumpPlaces = 32;

struct HomePlaces {
    std::array<Point, kJokeButtons> joke;  // ButtonA, ButtonB, ButtonC
    Point exit;                            // the Quit button
};

// Home places from the dialog's bounds and the buttons' actual sizes; the
// designed distances between them grow with the scale.
HomePlaces ComputeHomePositions(const Rect& dialog, const std::array<Size, kJokeButtons>& jokeSizes,
                                const Size& exitSize, Scale scale = {});

// Table entry 1 is index 0.
using JumpTable = std::array<Point, kJumpPlaces>;
using JumpTables = std::array<JumpTable, kJokeButtons>;

// Two dodges beside the dialog, then thirty places over the screen drawn from
// a fresh generator (180 draws, A, B, C in turn). A drawn left edge lies from
// 100 - the button's width to the screen's width - 101 - its width (the
// same for tops and heights, the 100 scaled): a button keeps 101 pixels from
// the right and bottom edges but may come within 25 of the left and top.
JumpTables FillJumpTables(const HomePlaces& home, const Rect& dialog,
                          const std::array<Size, kJokeButtons>& sizes, std::int32_t screenWidth,
                          std::int32_t screenHeight, Scale scale = {});

// A button's cursor into its table: 1 .. 32, wrapping after 32.
class JumpCursor {
public:
    // The place to jump to now; the cursor then moves on.
    const Point& Next(const JumpTable& table);
    std::int32_t Index() const { return index_; }

private:
    std::int32_t index_ = 1;
};

}  // namespace jostl
