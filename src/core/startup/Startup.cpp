/*
 * Decides at start-up which joke file is meant and whether the editor runs, then fills the
 * settings record. The executable path yields a default title and a folder, and the arguments
 * yield either the editor switch or a re-joined file name. SettingsStartup looks the name up
 * beside the executable before trying the bare name, then loads the file or falls back to
 * GeneratorMode.
 */
#include "Startup.h"

#include "base/StartupMarks.h"
#include "files/FileSystem.h"
#include "Generator.h"
#include "settings/LoadSettings.h"
#include "platform/PlatformPaths.h"
#include "profile/Profile.h"
#include "base/Text.h"

namespace jostl {

namespace {

std::string_view FileNamePart(std::string_view path) {
    const std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::string DefaultTitle(std::string_view exePath) {
    std::string_view name = FileNamePart(exePath);
    // Everything from the first dot on is dropped, so "/opt/PRANK.v2" gives "PRANK" and then
    // "Prank". A name starting with a dot leaves nothing and gives an empty title.
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    const std::size_t first = CharLength(name, 0);
    return std::string(name.substr(0, first)) + LowerCase(name.substr(first));
}

std::string ExeDirOf(std::string_view exePath) {
    const std::size_t sep = LastSeparator(exePath);
    // A path without a separator yields a lone separator. Otherwise the trailing separator is
    // kept, as in "/home/me/bin/", so a file name can be appended directly.
    return sep == std::string_view::npos ? std::string(1, kPathSeparator) : std::string(exePath.substr(0, sep + 1));
}

bool IsConfigArgument(std::string_view firstArg) {
    // Only the first kTextLimit characters are searched.
    const std::string cut = CutChars(firstArg, kTextLimit);
    return cut.find_first_of("/cC") != std::string::npos;
}

CommandLineQuestion QuestionAsked(const std::vector<std::string>& args) {
    if (args.size() != 1) return CommandLineQuestion::None;
    if (args.front() == "--help") return CommandLineQuestion::Help;
    if (args.front() == "--version") return CommandLineQuestion::Version;
    return CommandLineQuestion::None;
}

std::string IniNameFromArguments(const std::vector<std::string>& args) {
    std::string name;
    // Each step cuts the growing name to kTextLimit characters, so {"my", "joke.ini"} gives "my
    // joke.ini " and an overlong command line is truncated.
    for (const std::string& arg : args) name = CutChars(CutChars(name + arg, kTextLimit) + " ", kTextLimit);
    return name;
}

void SettingsStartup(std::string_view exePath, const std::vector<std::string>& args, JokeSettings& settings) {
    files::TrustOwnerOf(std::string(exePath));
    const std::string defaultTitle = DefaultTitle(exePath);
    std::string iniName = defaultTitle + ".ini";

    // ConfigMode is settled first, so an editor argument is never read as a file name.
    settings.ConfigMode = !args.empty() && IsConfigArgument(args.front());
    if (!args.empty() && !settings.ConfigMode) iniName = IniNameFromArguments(args);

    // Paths are kept whole: a path cut at 255 characters would name another file.
    // Each name is looked up once: loading and the editor's save use what is found.
    ProfileFile besideExe = ResolveProfile(ExeDirOf(exePath) + iniName);
    settings.IniFile = ProfileExists(besideExe) ? std::move(besideExe) : ResolveProfile(iniName);
    settings.IniPath = settings.IniFile.name;

    // The editor loads even a missing file; the joke without its file goes to GeneratorMode.
    if (settings.ConfigMode || ProfileExists(settings.IniFile))
        LoadSettings(settings.IniFile, settings);
    else
        GeneratorMode(settings, defaultTitle);
    startup_marks::Mark("settings");
}

}  // namespace jostl
