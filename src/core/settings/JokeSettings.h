#pragma once
// The one record of everything the joke shows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/ProfileFile.h"

namespace jostl {

constexpr std::size_t kTextLimit = 255;        // every text field
constexpr std::size_t kJokeCaptionLimit = 21;  // FirstCaption, SecondCaption, ThirdCaption
constexpr int kLineCount = 7;

// Low four bits of one byte, as the style words select them.
struct FontStyleSet {
    enum Flag : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    std::uint8_t bits = 0;

    bool Has(Flag f) const { return (bits & f) != 0; }
    bool operator==(const FontStyleSet&) const = default;
};

struct FontSlot {
    std::string Name;  // passed to the toolkit unchanged
    std::int32_t Size = 0;  // points
    FontStyleSet Style;
};

struct JokeSettings {
    std::string Title;
    std::array<std::string, kLineCount> Lines;  // Lines[0] is line 1
    std::string ExitCaption;
    std::string FirstCaption;
    std::string SecondCaption;  // empty: the second joke button is not shown
    std::string ThirdCaption;   // empty: the third joke button is not shown
    std::string RunCommand;     // empty: Quit starts nothing
    std::array<FontSlot, kLineCount> Fonts;
    bool ConfigMode = false;
    std::string IniPath;
    ProfileFile IniFile;  // IniPath resolved at start-up, for loading and saving
};

// Stores a text cut to `limit` characters: texts are cut, never rejected.
void Store(std::string& field, std::string_view value, std::size_t limit = kTextLimit);

// Free-text style words ("bold italic", "Bold+Underline") to flags, by substring.
FontStyleSet StyleFromText(std::string_view text);

}  // namespace jostl
