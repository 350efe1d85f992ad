#pragma once
// A Windows command line split into its words the way the shell's own
// splitter (CommandLineToArgvW) splits it, so the program need not load the
// shell to read its arguments. UTF-8 in and out: blanks, quotes and
// backslashes are ASCII, which no other character's bytes contain.
#include <string>
#include <string_view>
#include <vector>

namespace jostl {

// The program's name first, then its arguments.
std::vector<std::string> CommandLineWords(std::string_view line);

}  // namespace jostl
