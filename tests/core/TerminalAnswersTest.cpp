/*
 * Checks the terminal help and version texts and the wrapping under them. Every help line must fit
 * kTerminalWidth counted in characters, and every place must be named in full however long. The
 * places and an option's continuation line must appear as set out. Wrapped must break at blanks,
 * cut only words longer than a line and never cut inside a UTF-8 character.
 */
#include "startup/TerminalAnswers.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"

using namespace jostl;

namespace {
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline leaves no empty last entry for a final newline.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without its line breaks and margins: a name spread over lines
// reads whole again.
std::string Unwrapped(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}
}  // namespace

TEST(TerminalAnswers, HelpFitsTheTerminalWhateverTheNames) {
    const std::string longName(120, 'p');
    // 140 bytes in 70 columns, next to a 120-character name longer than any line.
    const std::string longUtf8 = [] {
        std::string s;
        for (int i = 0; i < 70; ++i) s += "\xc3\xa9";  // é: two bytes, one column
        return s;
    }();
    const std::vector<HelpPlaces> cases = {
        {"jostl", "jostl.ini", "/usr/games", "~/.config/jostl"},
        {longName, longName + ".ini", "/opt/" + longName, "XDG_CONFIG_HOME/jostl"},
        {longUtf8, longUtf8 + ".ini", "/home/me/" + longUtf8, "~/" + longUtf8},
        {"prank", "prank.ini", "/home/me/my jokes/for the office party at the end of the year/and so on",
         "/var/lib/a folder outside the home"},
    };
    for (const auto& places : cases) {
        const std::string help = HelpText(places, "bugs@example.org");
        for (const auto& line : Lines(help)) EXPECT_LE(CountChars(line), kTerminalWidth) << line;
        // Every place is named in full, long ones spread over lines.
        for (const auto& name : {places.program, places.ini, places.exeFolder, places.profileFolder + "/JOSTL.ini"})
            EXPECT_NE(Unwrapped(help).find(Unwrapped(name)), std::string::npos) << name;
    }
}

TEST(TerminalAnswers, HelpNamesEachPlaceOnItsOwnLineAndWhereToReportBugs) {
    const auto lines = Lines(HelpText({"prank", "prank.ini", "/home/me/bin", "~/.config/jostl"}, "bugs@example.org"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Usage: prank [/Config | FILE...]");
    const std::vector<std::string> places = {"prank.ini is looked for first in the executable's folder,",
                                             "  /home/me/bin", "then in the per-user folder,", "  ~/.config/jostl",
                                             "The sample goes to ~/.config/jostl/JOSTL.ini."};
    // std::search needs the five lines to follow one another in this order.
    const auto at = std::search(lines.begin(), lines.end(), places.begin(), places.end());
    EXPECT_NE(at, lines.end());
    EXPECT_EQ(lines.back(), "Report bugs to: bugs@example.org");
    // An option's text wraps under its column.
    const auto first = std::find(lines.begin(), lines.end(), "  (no argument)  the joke from prank.ini; without that "
                                                             "file, writes the sample");
    ASSERT_NE(first, lines.end());
    // The continuation starts at column 17, under the text after the option's name.
    EXPECT_EQ(*(first + 1), "                 and shows how to make a joke");
}

TEST(TerminalAnswers, VersionIsGnuStyle) {
    EXPECT_EQ(VersionText("1.2.3", "Copyright (c) 2026 Someone"),
              "jostl (JOSTL) 1.2.3\n"
              "Copyright (c) 2026 Someone\n"
              "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(TerminalAnswers, WrappingCutsOnlyWhatNoLineHoldsAndKeepsEveryCharacter) {
    // Width counts the prefix and the indent: "> abc" fills five columns, each further line is one
    // blank of indent plus four characters, and abcdefgh, longer than a line, is cut where it
    // reaches the edge.
    EXPECT_EQ(Wrapped("", "aa bb cc", 5, 1), "aa bb\n cc\n");
    EXPECT_EQ(Wrapped("> ", "abcdefgh", 5, 1), "> abc\n defg\n h\n");
    EXPECT_EQ(Wrapped("", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, 0), "\xc3\xa9\xc3\xa9\n\xc3\xa9\n");  // never inside a character
    // Empty text still gives one line holding the prefix.
    EXPECT_EQ(Wrapped("  ", "", 79, 2), "  \n");
}
