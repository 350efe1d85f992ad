/*
 * Checks the UTF-8 text helpers: cutting and counting by character, reading file bytes as UTF-8 or
 * else Windows-1252, and comparing names without case.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

using namespace jostl;

// A byte that starts no valid sequence counts as one character, so a truncated sequence cut to one
// gives its first byte alone.
TEST(Text, CutCountsCharactersAndNeverSplitsOne) {
    struct Row { std::string in; std::size_t limit; std::string out; };
    const Row rows[] = {
        {"abcdef", 3, "abc"},
        {"ab", 5, "ab"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6"},         // äöü: two characters, four bytes
        {"a\xE2\x82\xAC" "b", 2, "a\xE2\x82\xAC"},                  // a€b
        {"\xFF\xFE" "abc", 3, "\xFF\xFE" "a"},                       // stray bytes count as one each
        {"\xE2\x82", 1, "\xE2"},                                    // truncated sequence
        {"", 4, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(CutChars(r.in, r.limit), r.out) << r.in;
    EXPECT_EQ(CountChars("\xC3\xA4x"), 2u);
}

TEST(Text, FileBytesAreUtf8OrElseWindows1252) {
    EXPECT_EQ(DecodeFileText("K\xC3\xA4se"), "K\xC3\xA4se");
    EXPECT_EQ(DecodeFileText("K\xE4se \x80"), "K\xC3\xA4se \xE2\x82\xAC");  // cp1252 ä and €
    // Bytes that encode a surrogate fail the UTF-8 check, so the whole text is read as
    // Windows-1252.
    EXPECT_EQ(DecodeFileText("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");  // an encoded surrogate is not UTF-8
}

TEST(Text, NamesCompareWithoutCase) {
    EXPECT_TRUE(EqualsNoCase("BUTTONS", "buttons"));
    EXPECT_TRUE(EqualsNoCase("\xC3\x84pfel", "\xC3\xA4PFEL"));  // Äpfel
    // Equality covers the whole name; a prefix does not match.
    EXPECT_FALSE(EqualsNoCase("Line1", "Line10"));
    EXPECT_EQ(TrimBlanks(" \t x y \t"), "x y");
}
