#include "joke/DialogLayout.h"

#include <gtest/gtest.h>

using namespace jostl;

namespace {
constexpr Rect kDialog{285, 290, 453, 188};
}

TEST(StackLines, StackWithoutGapsFromEachLinesOwnHeight) {
    struct Case {
        const char* name;
        std::array<std::int32_t, kLineCount> heights;
        std::array<std::int32_t, kLineCount> tops;  // relative to the dialog's top
    };
    const Case cases[] = {
        {"equal lines", {13, 13, 13, 13, 13, 13, 13}, {30, 43, 56, 69, 82, 95, 108}},
        {"a large first line pushes the rest down", {37, 13, 13, 13, 13, 13, 13}, {30, 67, 80, 93, 106, 119, 132}},
        {"mixed fonts; the last line may leave the dialog", {13, 90, 13, 60, 13, 13, 13}, {30, 43, 133, 146, 206, 219, 232}},
    };
    for (const Case& c : cases) {
        const auto lines = StackLines(kDialog, c.heights);
        for (int n = 0; n < kLineCount; ++n) {
            EXPECT_EQ(lines[n], (Rect{285 + 8, 290 + c.tops[n], 453 - 16, c.heights[n]})) << c.name << ", line " << n + 1;
        }
    }
}

// Line 1 keeps its distance below the client area's top (7 pixels, as in
// the designed frame, whose client area starts 23 below the edge) where a
// caption bar is taller; a thinner one leaves the designed 30.
TEST(StackLines, UnderACaptionBarTallerThanDesigned) {
    const std::array<std::int32_t, kLineCount> heights{13, 13, 13, 13, 13, 13, 13};
    struct Case { const char* name; std::optional<std::int32_t> clientTop; Scale scale; std::int32_t firstTop; };
    const Case cases[] = {
        {"client area unknown", std::nullopt, {}, 290 + 30},
        {"the designed frame", 290 + 23, {}, 290 + 30},
        {"a thinner caption bar", 290 + 20, {}, 290 + 30},
        {"a caption bar 14 taller", 290 + 37, {}, 290 + 44},
        {"at twice the density", 290 + 60, {192}, 290 + 74},
    };
    for (const Case& c : cases) {
        const auto lines = StackLines(kDialog, heights, c.scale, c.clientTop);
        EXPECT_EQ(lines[0].top, c.firstTop) << c.name;
        EXPECT_EQ(lines[6].top, c.firstTop + 6 * 13) << c.name;
    }
}

TEST(LinePointSize, AbsurdSizesFromTheFileStaySane) {
    struct Case { std::int32_t size; std::optional<std::int32_t> points; };
    const Case cases[] = {
        {8, 8}, {1, 1}, {24, 24}, {kMaxLinePoints, kMaxLinePoints},
        {0, std::nullopt},                 // the window's own font size
        {-12, 12},                         // a negative size is read by its magnitude
        {INT32_MIN, kMaxLinePoints},       // no overflow on negation
        {INT32_MAX, kMaxLinePoints},
        {kMaxLinePoints + 1, kMaxLinePoints},
    };
    for (const Case& c : cases) EXPECT_EQ(LinePointSize(c.size), c.points) << c.size;
}

TEST(StrictlyInside, EdgesOfTheDialogCountAsOutside) {
    const Rect r = kDialog;
    struct Case { std::int32_t x, y; bool inside; };
    const Case cases[] = {
        {300, 300, true},                        // the caption bar's image
        {286, 291, true},                        // one pixel in from the top-left corner
        {737, 477, true},                        // one pixel in from the bottom-right corner
        {285, 300, false}, {300, 290, false},    // exactly on the left or top edge
        {738, 300, false}, {300, 478, false},    // exactly on the right or bottom edge (L + W, T + H)
        {284, 300, false}, {0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(StrictlyInside(r, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_TRUE(StrictlyInside(Rect{INT32_MAX - 5, 0, 100, 100}, INT32_MAX - 1, 50));  // right edge past 2^31
}
