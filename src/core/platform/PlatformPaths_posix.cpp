/*
 * Provides the POSIX answers to the platform-path questions. It finds the per-user profile
 * directory from an absolute XDG_CONFIG_HOME or the home's .config, and gives the ways a person
 * would spell that directory. It also finds the running program's path from argv[0]. The home
 * comes from HOME first, then the password database. ExecutablePath tries argv[0] as given, then a
 * PATH search, then /proc/self/exe. There is no read-only profile directory here.
 */
#include "PlatformPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace jostl {

namespace {

// No home: no per-user folder. A shared fallback such as /tmp would let
// others plant the user's files.
std::optional<std::string> HomeDirectory() {
    // An empty HOME counts as unset, so the password database decides.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return std::nullopt;
}

bool IsExecutableFile(const fs::path& p) {
    std::error_code ec;
    // Requires a regular file that this process may execute; a directory of the same name on PATH
    // is skipped, and errors count as false.
    return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

std::string CurrentDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // An unreadable working directory falls back to the root, so relative paths still become
    // absolute.
    return ec ? std::string("/") : cwd.string();
}

}  // namespace

std::optional<std::string> ProfileDirectory() {
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // E.g. XDG_CONFIG_HOME=/srv/cfg gives /srv/cfg/jostl.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "jostl").string();
    const auto home = HomeDirectory();
    if (!home) return std::nullopt;
    return (fs::path(*home) / ".config" / "jostl").string();
}

std::vector<std::string> ProfileDirectoryNames() {
    const auto dir = ProfileDirectory();
    // Without any directory the usual spelling is still offered, so callers always have a name to
    // show.
    if (!dir) return {"~/.config/jostl"};
    std::vector<std::string> names;
    const auto home = HomeDirectory();
    // The directory is taken relative to the normalized home; e.g. home /home/u and
    // /home/u/.config/jostl give .config/jostl, shown as ~/.config/jostl. A directory outside the
    // home begins with .. and is shown in full.
    const fs::path inHome = home ? fs::path(*dir).lexically_relative(fs::path(*home).lexically_normal()) : fs::path();
    if (inHome.empty() || *inHome.begin() == "..") names.push_back(*dir);
    else names.push_back(inHome == "." ? "~" : "~/" + inHome.string());
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The variable's spelling is added only when it actually placed the directory.
    if (xdg && *xdg == '/') names.push_back("XDG_CONFIG_HOME/jostl");
    return names;
}

std::string ExecutablePath(std::string_view argv0) {
    const fs::path given{std::string(argv0)};
    if (!argv0.empty()) {
        if (given.is_absolute()) return given.lexically_normal().string();
        // A slash makes argv[0] relative to the working directory, with no PATH search.
        if (argv0.find('/') != std::string_view::npos)
            return (fs::path(CurrentDirectory()) / given).lexically_normal().string();
        if (const char* path = std::getenv("PATH")) {
            std::string_view rest = path;
            while (true) {
                const std::size_t colon = rest.find(':');
                std::string_view dir = rest.substr(0, colon);
                // An empty PATH entry, from a leading, trailing or doubled colon, stands for the
                // working directory.
                fs::path candidate = (dir.empty() ? fs::path(CurrentDirectory()) : fs::path(std::string(dir))) / given;
                if (IsExecutableFile(candidate)) {
                    if (candidate.is_relative()) candidate = fs::path(CurrentDirectory()) / candidate;
                    return candidate.lexically_normal().string();
                }
                // The last entry has no colon after it, so the loop ends once that entry has been
                // tried.
                if (colon == std::string_view::npos) break;
                rest = rest.substr(colon + 1);
            }
        }
    }
    // Started without a usable argv[0]: the kernel's record of the binary.
    std::error_code ec;
    // Reached when argv[0] is empty, PATH is unset, or no PATH entry holds it; if this read fails
    // too, a name in the working directory is returned.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? (fs::path(CurrentDirectory()) / "jostl").string() : self.string();
}

std::string_view ExecutableSuffix() { return ""; }

const char kPathSeparator = '/';
const std::string_view kNewFileLineEnding = "\n";

// Only '/' separates here; a backslash is an ordinary file-name character.
std::size_t LastSeparator(std::string_view path) { return path.rfind('/'); }

std::optional<std::string> ReadOnlyProfileDirectory() { return std::nullopt; }

}  // namespace jostl
