#pragma once
// What `--help` and `--version` print: texts for a terminal, every line at
// most kTerminalWidth characters however long the names put into them.
#include <cstddef>
#include <string>
#include <string_view>

namespace jostl {

inline constexpr std::size_t kTerminalWidth = 79;

// The places the usage names, each in full.
struct HelpPlaces {
    std::string program;        // the name the program was started by: "prank"
    std::string ini;            // the joke's file: "prank.ini"
    std::string exeFolder;      // the executable's folder: "/home/me/bin"
    std::string profileFolder;  // the per-user folder as the user knows it: "~/.config/jostl"
};

std::string HelpText(const HelpPlaces& places, std::string_view bugAddress);

// GNU style: "jostl (JOSTL) 0.1.0", the copyright line, the licence.
std::string VersionText(std::string_view version, std::string_view copyright);

// `prefix` and then `text`, as lines of at most `width` characters broken at
// blanks; each line after the first starts with `indent` blanks. A word
// longer than the room left is cut, so a long path is spread over lines.
std::string Wrapped(std::string_view prefix, std::string_view text, std::size_t width, std::size_t indent);

}  // namespace jostl
