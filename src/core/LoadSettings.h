#pragma once
#include <string_view>

#include "JokeSettings.h"

namespace jostl {

inline constexpr std::string_view kDefaultFontName = "MS San Serif";
inline constexpr std::int32_t kDefaultFontSize = 8;

// Fills every settings field from the profile file, defaults included; leaves
// ConfigMode and IniPath alone.
void LoadSettings(std::string_view iniPath, JokeSettings& settings);

}  // namespace jostl
