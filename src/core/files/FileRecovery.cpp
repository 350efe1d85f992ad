#include "FileRecovery.h"

#include <algorithm>
#include <charconv>

namespace jostl::files::recovery {

namespace {

constexpr std::string_view kMagic = "JOSTL undo record 1 ";
constexpr std::string_view kRecordPrefix = ".jostl-undo-";

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads "<n> " at `at`, moving past it.
std::optional<std::size_t> Number(std::string_view text, std::size_t& at, char end) {
    std::size_t value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first || ptr == last || *ptr != end) return std::nullopt;
    at = static_cast<std::size_t>(ptr - text.data()) + 1;
    return value;
}

struct Head {
    std::size_t pathSize = 0, oldSize = 0, freshSize = 0, bodyAt = 0;
};

std::optional<Head> ReadHead(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    Head h;
    std::size_t at = kMagic.size();
    const auto path = Number(bytes, at, ' ');
    const auto old = path ? Number(bytes, at, ' ') : std::nullopt;
    const auto fresh = old ? Number(bytes, at, '\n') : std::nullopt;
    if (!fresh) return std::nullopt;
    h.pathSize = *path;
    h.oldSize = *old;
    h.freshSize = *fresh;
    h.bodyAt = at;
    return h;
}

}  // namespace

std::string Header(std::string_view target, std::size_t oldSize, std::size_t freshSize) {
    return std::string(kMagic) + std::to_string(target.size()) + ' ' + std::to_string(oldSize) + ' ' +
           std::to_string(freshSize) + '\n' + std::string(target);
}

std::optional<Record> Decode(std::string bytes) {
    const auto h = ReadHead(bytes);
    if (!h) return std::nullopt;
    const std::size_t rest = bytes.size() - h->bodyAt;
    if (h->pathSize > rest || h->oldSize > rest - h->pathSize ||
        h->freshSize != rest - h->pathSize - h->oldSize)
        return std::nullopt;
    Record r;
    r.target = bytes.substr(h->bodyAt, h->pathSize);
    r.old = bytes.substr(h->bodyAt + h->pathSize, h->oldSize);
    r.fresh = bytes.substr(h->bodyAt + h->pathSize + h->oldSize);
    return r;
}

std::optional<std::string> TargetOf(std::string_view head) {
    const auto h = ReadHead(head);
    if (!h || h->pathSize > head.size() - h->bodyAt) return std::nullopt;
    return std::string(head.substr(h->bodyAt, h->pathSize));
}

Verdict Judge(const Record& record, std::string_view current) {
    if (current == record.fresh || current == record.old) return Verdict::Finished;
    // A rewrite writes the new bytes over the old ones, then cuts or grows the
    // file to the new size: at every place the byte is the old or the new one.
    const std::string_view old = record.old, fresh = record.fresh;
    if (current.size() < std::min(old.size(), fresh.size()) || current.size() > std::max(old.size(), fresh.size()))
        return Verdict::Changed;
    for (std::size_t i = 0; i < current.size(); ++i) {
        const bool fromOld = i < old.size() && current[i] == old[i];
        const bool fromFresh = i < fresh.size() && current[i] == fresh[i];
        if (!fromOld && !fromFresh) return Verdict::Changed;
    }
    return Verdict::Restore;
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".jostl-";
    return name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + prefix.size(), name.end(), IsAlnum);
}

std::string RecordName(std::uint64_t fileNumber) { return std::string(kRecordPrefix) + std::to_string(fileNumber); }

std::optional<std::uint64_t> RecordNumber(std::string_view name) {
    if (name.substr(0, kRecordPrefix.size()) != kRecordPrefix || name.size() == kRecordPrefix.size()) return std::nullopt;
    std::uint64_t n = 0;
    const char* first = name.data() + kRecordPrefix.size();
    const char* last = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || ptr != last || *first == '0') return std::nullopt;
    return n;
}

}  // namespace jostl::files::recovery
