#include "editor/EditorRules.h"

#include <gtest/gtest.h>

using namespace jostl;

TEST(EditorRules, ASwitchedOffButtonShowsTheCaptionSavingWouldDrop) {
    EXPECT_EQ(SwitchedOffCaption("Yes!"), "Yes!");
    EXPECT_EQ(SwitchedOffCaption(""), "invisible");
}

TEST(EditorRules, ACarriageReturnMovesToTheNextLineFromLinesOneToSix) {
    for (int line = 1; line <= 6; ++line) EXPECT_EQ(LineAfterCarriageReturn(line), line + 1);
    for (int line : {0, 7, 8, -1}) EXPECT_EQ(LineAfterCarriageReturn(line), std::nullopt) << line;
}
