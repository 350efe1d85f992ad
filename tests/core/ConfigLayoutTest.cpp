/*
 * Checks that LayOutConfigWindow turns the editor's design sizes into its laid-out rectangles, and
 * where SaveButtonLeft places the save button.
 */
#include "editor/ConfigLayout.h"

#include <gtest/gtest.h>

using namespace jostl;

TEST(ConfigLayout, TheDesignSizesGiveTheMirroredDialog) {
    ConfigDesign d;
    d.WindowWidth = 453;
    d.TitleButton = {16, 0, 75, 17};
    d.SaveButton = {400, 24, 41, 81};
    d.LineHeight = 16;
    d.JokeButtons = {{{24, 134, 75, 25}, {122, 134, 75, 25}, {220, 134, 75, 25}}};
    d.ExitButton = {352, 134, 75, 25};
    d.CheckBoxes = {{{26, 134, 15, 17}, {124, 134, 15, 17}, {222, 134, 15, 17}}};
    d.CaptionEdits = {{{48, 134, 48, 15}, {144, 134, 48, 15}, {240, 134, 48, 15}, {368, 134, 48, 15}}};

    const ConfigLayout l = LayOutConfigWindow(d);
    EXPECT_EQ(l.TitleButton, (Rect{8, 0, 75, 14}));
    const int tops[] = {14, 30, 46, 62, 78, 94, 110};
    // The lines stack straight under the title button (top 0 plus height 14 gives 14), each
    // LineHeight 16 below the last: 14, 30 and so on to 110, all 390 wide.
    for (int n = 0; n < kLineCount; ++n) EXPECT_EQ(l.Lines[n], (Rect{8, tops[n], 390, 16})) << n;
    // Check boxes 3 right and 4 down into their buttons, caption edits beside them.
    EXPECT_EQ(l.CheckBoxes[0], (Rect{27, 138, 15, 17}));
    EXPECT_EQ(l.CheckBoxes[2], (Rect{223, 138, 15, 17}));
    EXPECT_EQ(l.CaptionEdits[0], (Rect{45, 136, 48, 21}));
    EXPECT_EQ(l.CaptionEdits[1], (Rect{143, 136, 48, 21}));
    EXPECT_EQ(l.CaptionEdits[3], (Rect{373, 136, 48, 21}));
    // For a 453-wide window and a 41-wide button the left edge is 402, which leaves 10 pixels to
    // the window's right edge.
    EXPECT_EQ(SaveButtonLeft(453, 41), 402);
}
