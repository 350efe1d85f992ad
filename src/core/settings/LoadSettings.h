#pragma once
#include <string_view>

#include "JokeSettings.h"
#include "SettingKeys.h"

namespace jostl {

// Fills every settings field from the profile file, defaults included; leaves
// ConfigMode, IniPath and IniFile alone. A Run command longer than its field
// is left out whole: a cut command line would start another command.
void LoadSettings(const ProfileFile& file, JokeSettings& settings);
void LoadSettings(std::string_view iniPath, JokeSettings& settings);

}  // namespace jostl
