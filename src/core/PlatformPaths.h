#pragma once
// The platform's places: where bare profile names live, and where the program
// was started from. One implementation file per platform (PlatformPaths_posix.cpp,
// PlatformPaths_win32.cpp); file operations are in FileSystem.h.
#include <optional>
#include <string>
#include <string_view>

namespace jostl {

// The per-user directory that bare profile file names resolve in (the
// counterpart of the Windows directory): $XDG_CONFIG_HOME/jostl, or
// ~/.config/jostl. Nothing when the user has no such place.
std::optional<std::string> ProfileDirectory();

// The path the program was started by, made absolute through PATH or the
// working directory, but not resolved through symbolic links: a link
// `prank -> jostl` is a joke named after `prank`.
std::string ExecutablePath(std::string_view argv0);

// Suffix of executable files on this platform ("" here, ".exe" on Windows).
std::string_view ExecutableSuffix();

inline constexpr char kPathSeparator = '/';

}  // namespace jostl
