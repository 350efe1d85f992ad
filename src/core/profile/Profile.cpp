#include "Profile.h"

#include <algorithm>
#include <new>
#include <optional>
#include <tuple>

#include "files/FileSystem.h"
#include "ProfileEncoding.h"
#include "platform/PlatformPaths.h"
#include "base/Text.h"

namespace jostl {

ProfileWriteError::ProfileWriteError(const std::string& iniPath)
    : std::runtime_error("Unable to write to " + iniPath) {}

namespace {

bool IsBareName(std::string_view iniPath) { return LastSeparator(iniPath) == std::string_view::npos; }

// The file a path designates: the path itself, or a name in its directory that
// differs only in letter case.
std::string MatchLetterCase(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    const std::string wanted = sep == std::string::npos ? path : path.substr(sep + 1);
    if (wanted.empty()) return path;
    if (const files::EntryInfo exact = files::Inspect(path); exact.exists && exact.trusted && exact.ownedByUser)
        return path;  // nothing can rank higher
    const std::string dir = sep == std::string::npos ? std::string(".") : path.substr(0, sep + 1);
    const std::string prefix = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    // Rank: the user's own, then the exact name, then byte order.
    std::optional<std::string> best;
    std::tuple<bool, bool> bestRank{};
    for (const std::string& candidate : files::ListDirectory(dir)) {
        if (!EqualsNoCase(candidate, wanted)) continue;
        const files::EntryInfo info = files::Inspect(prefix + candidate);
        if (!info.exists || !info.trusted) continue;
        const std::tuple<bool, bool> rank{info.ownedByUser, candidate == wanted};
        if (!best || rank > bestRank || (rank == bestRank && candidate < *best)) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best ? prefix + *best : path;
}

// Where a write goes: a bare name always into the per-user directory.
std::optional<std::string> WritePath(std::string_view iniPath) {
    const std::string_view name = TrimTrailingBlanks(iniPath);
    if (!IsBareName(name)) return MatchLetterCase(std::string(name));
    const auto dir = ProfileDirectory();
    if (!dir) return std::nullopt;
    return MatchLetterCase(*dir + kPathSeparator + std::string(name));
}

// Where a name is read from, given where it is written: a bare name missing
// from the per-user directory may lie in the read-only one.
std::optional<std::string> ReadPath(std::string_view iniPath, const std::optional<std::string>& writePath) {
    const std::string_view name = TrimTrailingBlanks(iniPath);
    if (!IsBareName(name) || (writePath && files::Inspect(*writePath).exists)) return writePath;
    if (const auto readOnly = ReadOnlyProfileDirectory()) {
        const std::string other = MatchLetterCase(*readOnly + kPathSeparator + std::string(name));
        if (const files::EntryInfo info = files::Inspect(other); info.exists && info.trusted) return other;
    }
    return writePath;
}

void Update(std::string_view iniPath, const files::ContentChange& change) {
    const auto path = WritePath(iniPath);
    if (!path) throw ProfileWriteError(std::string(iniPath));
    // A bare name read from the read-only place: the first write starts from
    // that file, so the keys it does not touch carry over.
    std::optional<std::string> seed;
    const files::ContentChange seeded = [&](const std::string& current) {
        return change(seed && current.empty() ? *seed : current);
    };
    bool stored = false;
    try {
        if (const auto read = ReadPath(iniPath, path); read && *read != *path) seed = files::ReadWholeFile(*read);
        stored = files::UpdateFile(*path, seeded, IsBareName(TrimTrailingBlanks(iniPath)));
    } catch (const std::bad_alloc&) {
        // A file too large for memory is one the system would not let us write.
        stored = false;
    }
    if (!stored) throw ProfileWriteError(std::string(iniPath));
}

}  // namespace

std::optional<std::string> ResolveProfilePath(std::string_view iniPath) {
    return ReadPath(iniPath, WritePath(iniPath));
}

bool ProfileExists(std::string_view iniPath) {
    const auto path = ResolveProfilePath(iniPath);
    if (!path) return false;
    const files::EntryInfo info = files::Inspect(*path);
    return info.regularFile && info.trusted;
}

// ---- reading ----

ProfileSnapshot ReadProfile(std::string_view iniPath) {
    const auto path = ResolveProfilePath(iniPath);
    try {
        auto bytes = path ? files::ReadWholeFile(*path) : std::nullopt;
        return bytes ? ProfileSnapshot::FromContent(profile::TextOfFile(std::move(*bytes))) : ProfileSnapshot();
    } catch (const std::bad_alloc&) {
        // Reading never fails: a file too large for memory is an unreadable one.
        return ProfileSnapshot();
    }
}

// ---- writing ----

void EditProfile(std::string_view iniPath, const std::vector<ProfileStep>& steps) {
    using profile::FileEncoding;
    bool refused = false;
    Update(iniPath, [&](const std::string& file) -> std::optional<std::string> {
        // New lines in a file the program could not read back would mix two encodings.
        if (!profile::CanRewrite(file)) {
            refused = true;
            return std::nullopt;
        }
        const bool utf16 = profile::IsUtf16(file);
        const std::string text = utf16 ? profile::TextOfUtf16(file) : std::string();
        const std::string& content = utf16 ? text : file;
        // UTF-16 files are Windows files: their new lines end in CR LF everywhere.
        std::string changed = utf16 ? ApplySteps(content, steps, "\r\n") : ApplySteps(content, steps);
        // Erasing what is not there writes nothing, and creates no file. An
        // erase that finds its section removes at least the header's "[".
        if (changed.size() == content.size() && std::all_of(steps.begin(), steps.end(), [](const ProfileStep& s) {
                return s.action == ProfileStep::Action::EraseSection;
            }))
            return std::nullopt;
        return utf16 ? profile::Utf16File(changed, profile::EncodingOf(file) == FileEncoding::Utf16LE) : changed;
    });
    if (refused) throw ProfileWriteError(std::string(iniPath));
}

}  // namespace jostl
