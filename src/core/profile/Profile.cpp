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

// A file found by its name, and what it was when found.
struct Found {
    std::string path;
    files::EntryInfo info;
};

// The file a path designates: the path itself, or a name in its directory that
// differs only in letter case.
Found MatchLetterCase(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    const std::string wanted = sep == std::string::npos ? path : path.substr(sep + 1);
    const files::EntryInfo exact = files::Inspect(path);
    if (wanted.empty()) return {path, exact};
    if (exact.exists && exact.trusted && exact.ownedByUser) return {path, exact};  // nothing can rank higher
    const std::string dir = sep == std::string::npos ? std::string(".") : path.substr(0, sep + 1);
    const std::string prefix = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    // Rank: the user's own, then the exact name, then byte order.
    std::optional<Found> best;
    std::tuple<bool, bool> bestRank{};
    for (const std::string& candidate : files::ListDirectory(dir)) {
        if (!EqualsNoCase(candidate, wanted)) continue;
        const files::EntryInfo info = candidate == wanted ? exact : files::Inspect(prefix + candidate);
        if (!info.exists || !info.trusted) continue;
        const std::tuple<bool, bool> rank{info.ownedByUser, candidate == wanted};
        if (!best || rank > bestRank || (rank == bestRank && prefix + candidate < best->path)) {
            best = Found{prefix + candidate, info};
            bestRank = rank;
        }
    }
    return best ? *best : Found{path, exact};
}

void Update(const ProfileFile& file, const files::ContentChange& change) {
    if (!file.writePath) throw ProfileWriteError(file.name);
    // A bare name read from the read-only place: the first write starts from
    // that file, so the keys it does not touch carry over.
    std::optional<std::string> seed;
    const files::ContentChange seeded = [&](const std::string& current) {
        return change(seed && current.empty() ? *seed : current);
    };
    bool stored = false;
    try {
        if (file.readPath && *file.readPath != *file.writePath) seed = files::ReadWholeFile(*file.readPath);
        stored = files::UpdateFile(*file.writePath, seeded, file.bare);
    } catch (const std::bad_alloc&) {
        // A file too large for memory is one the system would not let us write.
        stored = false;
    }
    if (!stored) throw ProfileWriteError(file.name);
}

}  // namespace

ProfileFile ResolveProfile(std::string_view iniPath) {
    ProfileFile file;
    file.name = std::string(iniPath);
    const std::string_view name = TrimTrailingBlanks(iniPath);
    file.bare = IsBareName(name);
    // Where a write goes: a bare name always into the per-user directory.
    std::optional<Found> written;
    if (!file.bare) written = MatchLetterCase(std::string(name));
    else if (const auto dir = ProfileDirectory()) written = MatchLetterCase(*dir + kPathSeparator + std::string(name));
    std::optional<Found> read = written;
    // A bare name missing from the per-user directory may lie in the read-only one.
    if (file.bare && !(written && written->info.exists)) {
        if (const auto readOnly = ReadOnlyProfileDirectory()) {
            Found other = MatchLetterCase(*readOnly + kPathSeparator + std::string(name));
            if (other.info.exists && other.info.trusted) read = std::move(other);
        }
    }
    if (written) file.writePath = written->path;
    if (read) {
        file.readPath = read->path;
        file.found = read->info.regularFile && read->info.trusted;
    }
    return file;
}

bool ProfileExists(const ProfileFile& file) { return file.found; }

bool ProfileExists(std::string_view iniPath) { return ProfileExists(ResolveProfile(iniPath)); }

// ---- reading ----

ProfileSnapshot ReadProfile(const ProfileFile& file) {
    try {
        auto bytes = file.readPath ? files::ReadWholeFile(*file.readPath) : std::nullopt;
        return bytes ? ProfileSnapshot::FromContent(profile::TextOfFile(std::move(*bytes))) : ProfileSnapshot();
    } catch (const std::bad_alloc&) {
        // Reading never fails: a file too large for memory is an unreadable one.
        return ProfileSnapshot();
    }
}

ProfileSnapshot ReadProfile(std::string_view iniPath) { return ReadProfile(ResolveProfile(iniPath)); }

// ---- writing ----

void EditProfile(const ProfileFile& target, const std::vector<ProfileStep>& steps) {
    using profile::FileEncoding;
    bool refused = false;
    Update(target, [&](const std::string& file) -> std::optional<std::string> {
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
    if (refused) throw ProfileWriteError(target.name);
}

void EditProfile(std::string_view iniPath, const std::vector<ProfileStep>& steps) {
    EditProfile(ResolveProfile(iniPath), steps);
}

}  // namespace jostl
