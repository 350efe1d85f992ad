#pragma once
// The platform's places: where bare profile names live, and where the program
// was started from. One implementation file per platform (PlatformPaths_posix.cpp,
// PlatformPaths_win32.cpp); file operations are in FileSystem.h.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jostl {

// The per-user directory that bare profile file names resolve in (the
// counterpart of the Windows directory): $XDG_CONFIG_HOME/jostl, or
// ~/.config/jostl. Nothing when the user has no such place.
std::optional<std::string> ProfileDirectory();

// How a person would write the per-user directory, the shortest standard
// spelling first: here the path with the home as "~" (~/.config/jostl), then,
// where XDG_CONFIG_HOME places it, that variable's name (XDG_CONFIG_HOME/jostl);
// on Windows %APPDATA%\JOSTL.
std::vector<std::string> ProfileDirectoryNames();

// The path the program was started by, made absolute through PATH or the
// working directory, but not resolved through symbolic links: a link
// `prank -> jostl` is a joke named after `prank`.
std::string ExecutablePath(std::string_view argv0);

// Suffix of executable files on this platform ("" here, ".exe" on Windows).
std::string_view ExecutableSuffix();

// The separator the program joins paths with: '/' here, '\\' on Windows.
extern const char kPathSeparator;

// How lines end in a new profile file: "\n" here, "\r\n" on Windows. An
// existing file keeps its own.
extern const std::string_view kNewFileLineEnding;

// Where the directory part of a path ends: the position of its last separator
// (on Windows '\\' or '/', or the colon of a drive as in "C:x.ini"); npos for a
// bare name.
std::size_t LastSeparator(std::string_view path);

// Where a bare name is looked up, for reading only, when the per-user directory
// has no such file: the real Windows directory on Windows, nothing here.
std::optional<std::string> ReadOnlyProfileDirectory();

}  // namespace jostl
