#pragma once
// The keys of a joke file, each named once: loading walks this table, saving
// and the sample writer take their section and key names from it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jostl {

inline constexpr std::string_view kDefaultFontName = "MS San Serif";
inline constexpr std::int32_t kDefaultFontSize = 8;

// The settings field a key fills.
enum class Setting { Title, Line, ExitCaption, FirstCaption, SecondCaption, ThirdCaption, RunCommand,
                     FontStyle, FontSize, FontName };

struct SettingKey {
    Setting setting;
    int line;  // 1 to 7 for Line and the font keys, otherwise 0
    std::string section;
    std::string key;
    std::string defaultText;        // all but FontSize
    std::int32_t defaultNumber = 0;  // FontSize
};

// Every key that is read, in the order loading reads them.
const std::vector<SettingKey>& SettingKeys();

// The key of one field; `line` for Line and the font keys.
const SettingKey& KeyOf(Setting setting, int line = 0);

}  // namespace jostl
