/*
 * Turns a profile name into a file path and applies the profile format's rules to that file. Reads
 * resolve the path, read the whole file and index it in a ProfileSnapshot. Writes resolve it the
 * same way and pass files::UpdateFile a change that maps the old content to the new, or to nothing
 * when there is nothing to store. A failed update throws ProfileWriteError, which carries the name
 * as the caller gave it.
 */
#include "Profile.h"

#include <optional>

#include "FileSystem.h"
#include "PlatformPaths.h"
#include "Text.h"

namespace jostl {

ProfileWriteError::ProfileWriteError(const std::string& iniPath)
    : std::runtime_error("Unable to write to " + iniPath) {}

namespace {

bool IsBareName(std::string_view iniPath) { return iniPath.find(kPathSeparator) == std::string_view::npos; }

// Reads, changes and stores the file that iniPath designates.
void UpdateProfile(std::string_view iniPath, const files::ContentChange& change) {
    // The last argument says whether the caller's name had no separator. Trailing blanks cannot
    // add one, so the untrimmed name gives the same answer as the trimmed one.
    if (!files::UpdateFile(ResolveProfilePath(iniPath), change, IsBareName(iniPath)))
        throw ProfileWriteError(std::string(iniPath));
}

void Write(std::string_view iniPath, std::string_view section, std::string_view key, std::string_view encoded) {
    UpdateProfile(iniPath, [&](const std::string& content) -> std::optional<std::string> {
        return profile::ApplyWrite(content, section, key, encoded);
    });
}

}  // namespace

// An existing path is kept as it is. Otherwise the directory is searched for a name that differs
// only in letter case, and the smallest such name in byte order wins. For example, with
// "JOSTL.INI" and "jostl.ini" present, "JOSTL.INI" is chosen because 'J' sorts before 'j'.
std::string ResolveProfilePath(std::string_view iniPath) {
    const std::string_view name = TrimTrailingBlanks(iniPath);
    const std::string path = IsBareName(name) ? ProfileDirectory().value_or("") + kPathSeparator + std::string(name)
                                              : std::string(name);
    const std::size_t sep = path.rfind(kPathSeparator);
    const std::string wanted = sep == std::string::npos ? path : path.substr(sep + 1);
    // A path that ends in a separator has no file name to match, so it is returned unchanged.
    if (wanted.empty() || files::Inspect(path).exists) return path;
    const std::string dir = sep == std::string::npos ? std::string(".") : path.substr(0, sep + 1);
    std::string best;
    for (const std::string& candidate : files::ListDirectory(dir))
        if (EqualsNoCase(candidate, wanted) && (best.empty() || candidate < best)) best = candidate;
    // With no separator, sep + 1 wraps npos around to 0, so the candidate alone is returned.
    return best.empty() ? path : path.substr(0, sep + 1) + best;
}

// A directory or other non-regular entry with this name does not count as a profile.
bool ProfileExists(std::string_view iniPath) { return files::Inspect(ResolveProfilePath(iniPath)).regularFile; }

// ---- reading ----

ProfileSnapshot ReadProfile(std::string_view iniPath) {
    auto bytes = files::ReadWholeFile(ResolveProfilePath(iniPath));
    // A missing or unreadable file gives an empty snapshot, so every lookup falls back to its
    // default.
    return bytes ? ProfileSnapshot::FromContent(std::move(*bytes)) : ProfileSnapshot();
}

std::string ReadText(std::string_view iniPath, std::string_view section, std::string_view key,
                     std::string_view def) {
    return ReadProfile(iniPath).ReadText(section, key, def);
}

std::int32_t ReadInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                         std::int32_t def) {
    return ReadProfile(iniPath).ReadInteger(section, key, def);
}

// ---- writing ----

void WriteText(std::string_view iniPath, std::string_view section, std::string_view key,
               std::string_view value) {
    Write(iniPath, section, key, profile::EncodeText(value));
}

void WriteExactText(std::string_view iniPath, std::string_view section, std::string_view key,
                    std::string_view value) {
    Write(iniPath, section, key, value);
}

void WriteInteger(std::string_view iniPath, std::string_view section, std::string_view key, std::int32_t value) {
    // The value is stored in decimal, for example -5 as "-5".
    Write(iniPath, section, key, std::to_string(value));
}

void WriteBool(std::string_view iniPath, std::string_view section, std::string_view key, bool value) {
    Write(iniPath, section, key, value ? "1" : "0");
}

void EraseSection(std::string_view iniPath, std::string_view section) {
    UpdateProfile(iniPath, [&](const std::string& content) -> std::optional<std::string> {
        std::string erased = profile::ApplyErase(content, section);
        // ApplyErase only drops lines, and any header line is at least one byte, so an unchanged
        // size means no section matched.
        if (erased.size() == content.size()) return std::nullopt;  // nothing to erase, nothing to write
        return erased;
    });
}

}  // namespace jostl
