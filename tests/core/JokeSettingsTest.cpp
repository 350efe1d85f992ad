/*
 * Tests how font style words are read from text and how stored texts are cut to their limits.
 * StyleFromText sets a bit for each word it finds anywhere in the text, ignoring letter case.
 * Store cuts a text to a given limit, or to 255 when no limit is given.
 */
#include "settings/JokeSettings.h"

#include <gtest/gtest.h>

using namespace jostl;

TEST(StyleFromText, FindsTheFourWordsAsSubstrings) {
    using F = FontStyleSet;
    struct Row { const char* text; std::uint8_t bits; };
    // The rows show substring matching: "unbold" still counts as Bold, "underscore" as Underline
    // and "strike" alone as StrikeOut.
    const Row rows[] = {
        {"bold italic", F::Bold | F::Italic},
        {"Bold+Underline", F::Bold | F::Underline},
        {"BOLDITALIC", F::Bold | F::Italic},
        {"strikeout", F::StrikeOut},
        {"strike", F::StrikeOut},
        {"underscore", F::Underline},
        {"underline", F::Underline},
        {"unbold", F::Bold},
        {"italic under strike bold", F::Bold | F::Italic | F::Underline | F::StrikeOut},
        {"", 0},
        {"normal", 0},
        {"heavy", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(StyleFromText(r.text).bits, r.bits) << r.text;
}

TEST(StyleFromText, LooksOnlyAtTheFirst255Characters) {
    // 251 + 4 = 255 characters fit whole; with 252 the final "d" is character 256 and is not seen.
    EXPECT_EQ(StyleFromText(std::string(251, 'x') + "bold").bits, FontStyleSet::Bold);
    EXPECT_EQ(StyleFromText(std::string(252, 'x') + "bold").bits, 0);
}

TEST(JokeSettings, StoredTextsAreCutToTheirLimits) {
    JokeSettings s;
    // kJokeCaptionLimit cuts 30 characters to 21.
    Store(s.FirstCaption, std::string(30, 'y'), kJokeCaptionLimit);
    EXPECT_EQ(s.FirstCaption, std::string(21, 'y'));
    Store(s.Title, std::string(300, 't'));
    EXPECT_EQ(s.Title.size(), 255u);
}
