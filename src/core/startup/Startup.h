#pragma once
// Settings start-up: which file is meant, which way the program runs, and the
// filled settings record. Runs before any window exists.
#include <string>
#include <string_view>
#include <vector>

#include "settings/JokeSettings.h"

namespace jostl {

// The executable's name without directory, cut before its first ".", all but
// the first character lower-cased: "JOKE.EXE" gives "Joke".
std::string DefaultTitle(std::string_view exePath);
std::string ExeDirOf(std::string_view exePath);

// Any first argument containing "/" or the letter C asks for the editor.
bool IsConfigArgument(std::string_view firstArg);

// The two questions a terminal user asks any program, answered on Linux
// before any window: the one argument "--help" or "--version", spelt exactly
// so. Any other command line, "--help" among other arguments too, goes the
// usual way (a file name or the configuration argument).
enum class CommandLineQuestion { None, Help, Version };
CommandLineQuestion QuestionAsked(const std::vector<std::string>& args);

// Re-joins a file name that the command line split at blanks; each argument is
// followed by one blank, which file lookup disregards.
std::string IniNameFromArguments(const std::vector<std::string>& args);

// Fills `settings` (ConfigMode, IniPath and IniFile included) through LoadSettings or
// GeneratorMode. Only the sample writer can throw (ProfileWriteError).
void SettingsStartup(std::string_view exePath, const std::vector<std::string>& args, JokeSettings& settings);

}  // namespace jostl
