#include "JokeScreen.h"

#include <gtest/gtest.h>

using namespace jostl;

TEST(CaptionsFor, MarkTheFirstCharacterAndHideUncaptionedButtons) {
    JokeSettings s;
    s.ExitCaption = "&Go";
    s.FirstCaption = "";
    s.SecondCaption = "";
    s.ThirdCaption = "Maybe";
    const JokeCaptions c = CaptionsFor(s);
    EXPECT_EQ(c.Exit, "&&Go");  // shows its own ampersand, no accelerator
    EXPECT_EQ(c.Joke, (std::array<std::string, 3>{"&", "&", "&Maybe"}));
    EXPECT_EQ(c.Shown, (std::array<bool, 3>{true, false, true}));  // the first even when blank

    s.ExitCaption = std::string(255, 'x');
    EXPECT_EQ(CaptionsFor(s).Exit, "&" + std::string(254, 'x'));  // 255 in all
}

TEST(AcceleratorOf, SingleAmpersandMarksTheNextCharacter) {
    struct Case { const char* caption; std::optional<char32_t> accel; };
    const Case cases[] = {
        {"&Quit", U'q'},
        {"&yes!", U'y'},
        {"&&Go", std::nullopt},           // a literal ampersand
        {"&&Go &now", U'n'},
        {"&", std::nullopt},              // an empty caption
        {"No mark", std::nullopt},
        {"&\xC3\x84pfel", U'\u00E4'},     // Ä, lower-cased
        {"&\xE2\x82\xACuro", U'\u20AC'},  // € has no case
    };
    for (const Case& c : cases) EXPECT_EQ(AcceleratorOf(c.caption), c.accel) << c.caption;
}

TEST(ButtonForKey, EnterQuitsAndLettersClickTheFirstMatchingShownButton) {
    using K = KeyPress::Kind;
    const std::array<ButtonState, kScreenButtons> buttons{{
        {"&NO", true}, {"&Yes!", true}, {"&Unsure", false}, {"&Undecided", true}}};
    struct Case { const char* name; KeyPress key; std::optional<ScreenButton> button; };
    const Case cases[] = {
        {"Enter", {K::Enter}, ScreenButton::Exit},
        {"Shift+Enter", {K::Enter, 0, true}, std::nullopt},
        {"Ctrl+Enter", {K::Enter, 0, false, false, true}, std::nullopt},
        {"plain letter", {K::Character, U'y'}, ScreenButton::A},
        {"Shift+letter", {K::Character, U'Y', true}, ScreenButton::A},
        {"Alt+letter", {K::Character, U'n', false, true}, ScreenButton::Exit},
        {"Ctrl+letter", {K::Character, U'y', false, false, true}, std::nullopt},
        {"a hidden button is skipped", {K::Character, U'u'}, ScreenButton::C},
        {"no button marks it", {K::Character, U'z'}, std::nullopt},
        {"another key", {K::Other}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ButtonForKey(c.key, buttons), c.button) << c.name;
}

TEST(ClickMinimises, OnlyClicksStrictlyInsideTheDialogAreKept) {
    const Rect dialog{285, 290, 453, 188};
    EXPECT_FALSE(ClickMinimises(dialog, 300, 295));  // the image of the caption bar
    EXPECT_TRUE(ClickMinimises(dialog, 285, 300));   // on the left edge
    EXPECT_TRUE(ClickMinimises(dialog, 739, 300));   // one pixel outside
}
