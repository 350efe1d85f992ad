// A Windows command line read into words as the shell reads it.
#include <gtest/gtest.h>

#include "startup/CommandLineWords.h"

using jostl::CommandLineWords;
using Words = std::vector<std::string>;

TEST(CommandLineWords, QuotesBackslashesAndBlanks) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"JOSTL.exe", {"JOSTL.exe"}},
        {"JOSTL.exe   My \t Joke.ini  ", {"JOSTL.exe", "My", "Joke.ini"}},
        {"\"C:\\Program Files\\JOSTL.exe\" \"My Joke.ini\"", {"C:\\Program Files\\JOSTL.exe", "My Joke.ini"}},
        // The program's name takes no escapes, and its closing quote ends it.
        {"\"C:\\dir\\\"x y", {"C:\\dir\\", "x", "y"}},
        {"JOSTL.exe \"\"", {"JOSTL.exe", ""}},
        {"JOSTL.exe a\\\\\\b d\"e f\"g h", {"JOSTL.exe", "a\\\\\\b", "de fg", "h"}},
        {"JOSTL.exe a\\\\\\\"b c d", {"JOSTL.exe", "a\\\"b", "c", "d"}},
        {"JOSTL.exe a\\\\\\\\\"b c\" d e", {"JOSTL.exe", "a\\\\b c", "d", "e"}},
        // A pair of quotes inside quotes: one quote, and the quoting ends.
        {"JOSTL.exe a\"b\"\" c d", {"JOSTL.exe", "ab\"", "c", "d"}},
        {"JOSTL.exe \"unclosed  ", {"JOSTL.exe", "unclosed  "}},
        {"JOSTL.exe C:\\jokes\\ /Config", {"JOSTL.exe", "C:\\jokes\\", "/Config"}},
        {"JOSTL.exe Grüße \"日本 語.ini\"", {"JOSTL.exe", "Grüße", "日本 語.ini"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineWords(c.line), c.words) << c.line;
}
