// The designed pixels on denser screens: the dialog, its buttons' homes and
// first jumps, and the editor, at 100, 125, 150 and 200 %.
#include "base/Scale.h"

#include <gtest/gtest.h>

#include "editor/ConfigLayout.h"
#include "joke/DialogFrame.h"
#include "joke/DialogLayout.h"
#include "joke/JumpTables.h"

using namespace jostl;

// Each case checks designed × dpi / 96 rounded to nearest with halves away from zero. 453 at 120
// is 566.25, giving 566; at 144 it is 679.5, giving 680. 2 at 120 is 2.5, giving 3, and −2 gives
// −3. Below 96 dpi values shrink: 3 at 72 is 2.25, giving 2.
TEST(Scale, RoundsHalvesAwayFromZeroAsQtDoes) {
    struct Case {
        std::int32_t dpi, designed, scaled;
    };
    const Case cases[] = {
        {96, 453, 453}, {120, 453, 566}, {144, 453, 680}, {192, 453, 906},  // 566.25, 679.5
        {120, 2, 3},    {120, -2, -3},   {144, 1, 2},     {144, -1, -2},    // halves
        {120, 0, 0},    {168, 25, 44},   {72, 3, 2},                         // 175 %, below 96
    };
    for (const Case& c : cases) EXPECT_EQ(Scale{c.dpi}(c.designed), c.scaled) << c.dpi << " " << c.designed;
    // A Rect scales field by field: left 12 gives 15, top 16 gives 20, width 373 gives 466.25 and
    // so 466, height 16 gives 20.
    EXPECT_EQ(Scale{120}(Rect{12, 16, 373, 16}), (Rect{15, 20, 466, 20}));
}

// For each dpi this pins exact pixels for the dialog centred on a 1024 × 768 screen, the scaled 75
// × 25 button, the four home places, the first three jump-table entries of each joke button and
// the first text line.
TEST(Scale, DialogHomesAndFirstJumpsOnA1024By768Screen) {
    struct Row {
        std::int32_t dpi;
        Rect dialog;
        Size button;
        Point homeA, homeB, homeC, homeExit;
        Point a[3], b[3], c[3];  // table entries 1, 2 and 3
        Rect line1;
    };
    const Row rows[] = {
        {96, {285, 290, 453, 188}, {75, 25}, {295, 438}, {400, 438}, {505, 438}, {653, 438},
         {{295, 388}, {500, 388}, {25, 92}}, {{400, 388}, {301, 426}, {734, 190}}, {{658, 363}, {515, 388}, {249, 456}},
         {293, 320, 437, 13}},
        {120, {229, 266, 566, 235}, {94, 31}, {242, 451}, {374, 451}, {506, 451}, {688, 451},
         {{242, 389}, {500, 389}, {31, 110}}, {{374, 389}, {250, 436}, {697, 198}}, {{695, 358}, {519, 389}, {242, 441}},
         {239, 304, 546, 16}},
        {144, {172, 243, 680, 282}, {113, 38}, {187, 465}, {345, 465}, {503, 465}, {724, 465},
         {{187, 389}, {495, 389}, {37, 126}}, {{345, 389}, {196, 446}, {660, 206}}, {{732, 351}, {518, 389}, {234, 426}},
         {184, 288, 656, 20}},
        {192, {59, 196, 906, 376}, {150, 50}, {79, 492}, {289, 492}, {499, 492}, {795, 492},
         {{79, 392}, {489, 392}, {50, 161}}, {{289, 392}, {91, 467}, {587, 224}}, {{805, 342}, {519, 392}, {220, 397}},
         {75, 256, 874, 26}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dpi);
        const Scale scale{r.dpi};
        // The expected dialogs are the 453 × 188 design scaled and centred with the odd pixel
        // dropped: at 120 dpi, 566 × 235 gives left (1024 − 566) / 2 = 229 and top (768 − 235) / 2
        // = 266.5, so 266.
        const Rect dialog = CentredDialog({0, 0, 1024, 768}, scale);
        EXPECT_EQ(dialog, r.dialog);
        const Size button = scale(Size{75, 25});
        EXPECT_EQ(button.width, r.button.width);
        EXPECT_EQ(button.height, r.button.height);
        // All three joke buttons get one size here. In the expected rows the homes step by a
        // button width plus 30 scaled: 75 + 30 = 105 at 96 dpi and 94 + 38 = 132 at 120, where 105
        // scaled alone would give 131.
        const HomePlaces home = ComputeHomePositions(dialog, {button, button, button}, button, scale);
        EXPECT_EQ(home.joke[ButtonA], r.homeA);
        EXPECT_EQ(home.joke[ButtonB], r.homeB);
        EXPECT_EQ(home.joke[ButtonC], r.homeC);
        EXPECT_EQ(home.exit, r.homeExit);
        const JumpTables t = FillJumpTables(home, dialog, {button, button, button}, 1024, 768, scale);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t[ButtonA][k], r.a[k]) << k;
            EXPECT_EQ(t[ButtonB][k], r.b[k]) << k;
            EXPECT_EQ(t[ButtonC][k], r.c[k]) << k;
        }
        // Line 1 in a font of the scale's height, the rest stacked below it.
        const std::int32_t height = r.line1.height;
        std::array<std::int32_t, kLineCount> heights;
        heights.fill(height);
        const auto lines = StackLines(dialog, heights, scale);
        EXPECT_EQ(lines[0], r.line1);
        EXPECT_EQ(lines[6].top, r.line1.top + 6 * height);
        // Seven lines of one height stacked without gaps must end above the joke buttons: at 96
        // dpi the last ends at 320 + 7 × 13 = 411, above the buttons' top at 438.
        EXPECT_LT(lines[6].top + height, home.joke[ButtonA].top) << "line 7 above the buttons";
    }
}

TEST(Scale, EditorLayoutGrowsAsAWhole) {
    ConfigDesign d;
    d.WindowWidth = 453;
    d.TitleButton = {16, 0, 75, 17};
    d.SaveButton = {400, 24, 41, 81};
    d.LineHeight = 16;
    d.JokeButtons = {Rect{24, 134, 75, 25}, Rect{122, 134, 75, 25}, Rect{220, 134, 75, 25}};
    d.ExitButton = {352, 134, 75, 25};
    d.CheckBoxes = {Rect{26, 134, 15, 17}, Rect{124, 134, 15, 17}, Rect{222, 134, 15, 17}};
    d.CaptionEdits = {Rect{48, 134, 48, 15}, Rect{144, 134, 48, 15}, Rect{240, 134, 48, 15}, Rect{368, 134, 48, 15}};
    struct Row {
        std::int32_t dpi;
        Rect title, line7, eFirst, eExit, buttonC, save;
        std::int32_t saveLeft;  // in the dialog's scaled outer width
    };
    const Row rows[] = {
        {96, {8, 0, 75, 14}, {8, 110, 390, 16}, {45, 136, 48, 21}, {373, 136, 48, 21}, {220, 134, 75, 25},
         {400, 24, 41, 81}, 402},
        {120, {10, 0, 94, 18}, {10, 138, 488, 20}, {56, 170, 60, 26}, {466, 170, 60, 26}, {275, 168, 94, 31},
         {500, 30, 51, 101}, 502},
        {144, {12, 0, 113, 21}, {12, 165, 585, 24}, {68, 204, 72, 32}, {560, 204, 72, 32}, {330, 201, 113, 38},
         {600, 36, 62, 122}, 603},
        {192, {16, 0, 150, 28}, {16, 220, 780, 32}, {90, 272, 96, 42}, {746, 272, 96, 42}, {440, 268, 150, 50},
         {800, 48, 82, 162}, 804},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dpi);
        const Scale scale{r.dpi};
        const ConfigLayout l = LayOutConfigWindow(d, scale);
        EXPECT_EQ(l.TitleButton, r.title);
        EXPECT_EQ(l.Lines[6], r.line7);
        EXPECT_EQ(l.CaptionEdits[0], r.eFirst);
        EXPECT_EQ(l.CaptionEdits[3], r.eExit);
        EXPECT_EQ(l.JokeButtons[2], r.buttonC);
        // The save button is the design scaled field by field: 41 × 1.25 = 51.25 gives 51, and 81
        // × 1.25 = 101.25 gives 101.
        EXPECT_EQ(l.SaveButton, r.save);
        // The expected lefts equal the scaled outer width less the button's width less 10 scaled:
        // at 120 dpi, 566 − 51 − 13 = 502.
        EXPECT_EQ(SaveButtonLeft(scale(453), l.SaveButton.width, scale), r.saveLeft);
        // Everything inside the window, line 7 above the row of buttons.
        EXPECT_LE(l.Lines[6].top + l.Lines[6].height, l.JokeButtons[0].top);
        EXPECT_LE(l.ExitButton.left + l.ExitButton.width, scale(453));
    }
}
