/*
 * Tests the button placement that the joke dodges with. ComputeHomePositions lays the buttons
 * along a row of the dialog. FillJumpTables turns those home places into per-button tables: the
 * first two entries are fixed places beside the dialog, and the rest are drawn from a fixed-seed
 * RandomLcg. A JumpCursor steps one button through its table and wraps around.
 */
#include "joke/JumpTables.h"

#include <gtest/gtest.h>

using namespace jostl;

namespace {
// The designed button size; the tests below rely on it for the gaps and for the bounds of the
// random places.
constexpr Size kButton{75, 25};
constexpr std::array<Size, kJokeButtons> kButtons{kButton, kButton, kButton};

// The designed dialog centred on a 1024 x 768 screen.
constexpr Rect kDialog{285, 290, 453, 188};

// Converts to dialog-relative coordinates so the expected places read as they were designed.
Point Rel(const Point& p) { return {p.left - kDialog.left, p.top - kDialog.top}; }
}  // namespace

TEST(RandomLcg, StepsFromAFixedSeed) {
    RandomLcg r;
    // Each draw advances the state, then returns (state × n) >> 32. The first draw leaves state 1,
    // so (1 × 824) >> 32 = 0.
    EXPECT_EQ(r.R(824), 0u);  // state 1: far below 2^32 / 824
    EXPECT_EQ(r.State(), 1u);
    r.R(1);
    EXPECT_EQ(r.State(), 134775814u);
    RandomLcg s;
    // Every draw with n = 0 returns 0.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(s.R(0), 0u);  // n = 0 yields 0, never a division
    RandomLcg big;
    big.R(5);
    // The second draw uses state 134775814, and the product is checked in 64 bits so it does not
    // wrap.
    EXPECT_EQ(big.R(0xFFFFFFFFu), static_cast<std::uint32_t>((std::uint64_t{134775814} * 0xFFFFFFFFu) >> 32));
}

TEST(HomePlaces, DesignedSizes) {
    const HomePlaces home = ComputeHomePositions(kDialog, kButtons, kButton);
    // Buttons start 10 in and step 75 + 30 = 105 apart. Quit sits 10 from the right edge: 453 − 75
    // − 10 = 368.
    EXPECT_EQ(Rel(home.joke[ButtonA]), (Point{10, 148}));
    EXPECT_EQ(Rel(home.joke[ButtonB]), (Point{115, 148}));
    EXPECT_EQ(Rel(home.joke[ButtonC]), (Point{220, 148}));
    EXPECT_EQ(Rel(home.exit), (Point{368, 148}));
}

TEST(HomePlaces, FollowActualButtonWidths) {
    // Buttons rescaled on another resolution: the gaps of 30 stay, the widths are the buttons'.
    const HomePlaces home = ComputeHomePositions(kDialog, {Size{100, 30}, Size{90, 30}, Size{80, 30}}, Size{120, 30});
    // Positions come from each button's real width: B at 10 + 100 + 30 = 140, C at 140 + 90 + 30 =
    // 260, and Quit at 453 − 120 − 10 = 323.
    EXPECT_EQ(Rel(home.joke[ButtonB]), (Point{10 + 100 + 30, 148}));
    EXPECT_EQ(Rel(home.joke[ButtonC]), (Point{140 + 90 + 30, 148}));
    EXPECT_EQ(Rel(home.exit), (Point{453 - 130, 148}));
}

TEST(JumpTables, FixedDodgesBesideTheDialog) {
    const JumpTables t = FillJumpTables(ComputeHomePositions(kDialog, kButtons, kButton), kDialog, kButtons, 1024, 768);
    struct Row { JokeButton button; int entry; Point rel; };
    for (const Row& row : {Row{ButtonA, 1, {10, 98}}, Row{ButtonA, 2, {215, 98}}, Row{ButtonB, 1, {115, 98}},
                           Row{ButtonB, 2, {16, 136}}, Row{ButtonC, 1, {373, 73}}, Row{ButtonC, 2, {230, 98}}}) {
        // The rows name entries from 1, while the table indexes from 0.
        EXPECT_EQ(Rel(t[row.button][row.entry - 1]), row.rel) << "button " << row.button << " entry " << row.entry;
    }
}

TEST(JumpTables, RandomPlacesAreTheSameOnEveryRun) {
    const HomePlaces home = ComputeHomePositions(kDialog, kButtons, kButton);
    const JumpTables t = FillJumpTables(home, kDialog, kButtons, 1024, 768);
    EXPECT_EQ(t[ButtonA][2], (Point{25, 92}));
    EXPECT_EQ(t[ButtonB][2], (Point{734, 190}));
    EXPECT_EQ(t[ButtonC][2], (Point{249, 456}));
    EXPECT_EQ(t[ButtonA][3].left, 287);
    // A second fill gives the same tables, because the generator always starts from the same seed.
    EXPECT_EQ(FillJumpTables(home, kDialog, kButtons, 1024, 768), t);
    for (int button = ButtonA; button <= ButtonC; ++button) {
        for (int k = 2; k < kJumpPlaces; ++k) {
            const Point& p = t[button][k];
            // The random places keep a 100-pixel margin, less one button: the left edge runs 25 to
            // 848 and the top 75 to 642.
            EXPECT_GE(p.left, 100 - 75);
            EXPECT_LE(p.left, 1024 - 101 - 75);
            EXPECT_GE(p.top, 100 - 25);
            EXPECT_LE(p.top, 768 - 101 - 25);
        }
    }
}

TEST(JumpTables, TinyScreensDoNotOverflow) {
    // Narrower than 200 pixels: the draw's range wraps as unsigned, without undefined behaviour.
    const Rect dialog{-200, -10, 453, 188};
    const HomePlaces home = ComputeHomePositions(dialog, kButtons, kButton);
    const JumpTables t = FillJumpTables(home, dialog, kButtons, 100, 0);
    // Home places are still computed from the dialog, here −200 + 10.
    EXPECT_EQ(t[ButtonA][0].left, -190);
}

TEST(JumpCursor, VisitsAllPlacesAndWrapsAfter32) {
    JumpTable table;
    for (int i = 0; i < kJumpPlaces; ++i) table[i] = {i + 1, 0};
    JumpCursor a, b;
    for (int move = 1; move <= 32; ++move) EXPECT_EQ(a.Next(table).left, move);
    EXPECT_EQ(a.Next(table).left, 1);  // the 33rd move starts the cycle again
    // After 33 moves the index reads 2, one place past the wrap; an unused cursor reads 1.
    EXPECT_EQ(a.Index(), 2);
    EXPECT_EQ(b.Index(), 1);  // each button keeps its own cursor
}
