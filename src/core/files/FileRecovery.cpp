#include "FileRecovery.h"

#include <algorithm>
#include <charconv>

namespace jostl::files::recovery {

namespace {

constexpr std::string_view kMagic = "JOSTL undo record 3 ";
constexpr std::string_view kRecordPrefix = ".jostl-undo-";
constexpr std::string_view kTemporaryPrefix = ".jostl-";
// A path longer than any system takes is no path.
constexpr std::uint64_t kLongestPath = std::uint64_t{1} << 20;
// Pieces of the record compared at a time.
constexpr std::size_t kPiece = std::size_t{1} << 20;

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads "<n><end>" at `at`, moving past it.
std::optional<std::uint64_t> Number(std::string_view text, std::size_t& at, char end) {
    std::uint64_t value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first || ptr == last || *ptr != end) return std::nullopt;
    at = static_cast<std::size_t>(ptr - text.data()) + 1;
    return value;
}

}  // namespace

std::string RecordName(FileId id) {
    return std::string(kRecordPrefix) + std::to_string(id.device) + '-' + std::to_string(id.number);
}

bool IsRecordName(std::string_view name) { return name.substr(0, kRecordPrefix.size()) == kRecordPrefix; }

std::string UntilField(std::uint64_t until) {
    std::string digits = std::to_string(until);
    return std::string(kUntilWidth - digits.size(), '0') + digits;
}

std::string Header(const Head& h) {
    return std::string(kMagic) + std::to_string(h.id.device) + ' ' + std::to_string(h.id.number) + ' ' +
           std::to_string(h.birth) + ' ' + std::to_string(h.links) + ' ' + UntilField(h.until) + ' ' +
           std::to_string(h.target.size()) + ' ' + std::to_string(h.oldSize) + ' ' + std::to_string(h.freshSize) +
           '\n' + h.target;
}

std::optional<Head> ReadHead(std::string_view first, std::uint64_t recordSize) {
    if (first.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    std::size_t at = kMagic.size();
    Head h;
    const auto device = Number(first, at, ' ');
    const auto number = device ? Number(first, at, ' ') : std::nullopt;
    const auto birth = number ? Number(first, at, ' ') : std::nullopt;
    const auto links = birth ? Number(first, at, ' ') : std::nullopt;
    h.untilAt = at;
    const auto until = links ? Number(first, at, ' ') : std::nullopt;
    const auto path = until ? Number(first, at, ' ') : std::nullopt;
    const auto old = path ? Number(first, at, ' ') : std::nullopt;
    const auto fresh = old ? Number(first, at, '\n') : std::nullopt;
    if (!fresh || at - 1 - h.untilAt < kUntilWidth || *path > kLongestPath || *old > kLargestContent ||
        *fresh > kLargestContent || recordSize != at + *path + *old + *fresh)
        return std::nullopt;
    h.targetAt = at;
    h.targetSize = *path;
    if (first.size() >= at + *path) h.target = std::string(first.substr(at, static_cast<std::size_t>(*path)));
    h.id = {*device, *number};
    h.birth = *birth;
    h.links = *links;
    h.until = *until;
    h.oldSize = *old;
    h.freshSize = *fresh;
    h.oldAt = at + *path;
    h.freshAt = h.oldAt + *old;
    return h;
}

std::optional<Head> ReadHead(std::string_view first, std::uint64_t recordSize, FileId id) {
    auto head = ReadHead(first, recordSize);
    if (!head || head->id != id) return std::nullopt;
    return head;
}

std::optional<Verdict> Judge(const Head& head, std::string_view current, FileMark mark, const ReadAt& read) {
    // Another file given the same number, or this one written to after the
    // save could have: nothing of the record belongs in it.
    if ((head.birth != 0 && mark.birth != head.birth) || mark.changed > head.until) return Verdict::Changed;
    const std::uint64_t size = current.size();
    // A rewrite writes the new bytes over the old ones, then cuts or grows the
    // file to the new size: at every place the byte is the old or the new one.
    if (size < std::min(head.oldSize, head.freshSize) || size > std::max(head.oldSize, head.freshSize))
        return Verdict::Changed;
    bool allOld = size == head.oldSize, allFresh = size == head.freshSize;
    for (std::uint64_t at = 0; at < size; at += kPiece) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
        const auto part = [&](std::uint64_t from, std::uint64_t total) -> std::optional<std::string> {
            if (at >= total) return std::string();
            return read(from + at, static_cast<std::size_t>(std::min<std::uint64_t>(n, total - at)));
        };
        const auto old = part(head.oldAt, head.oldSize);
        const auto fresh = old ? part(head.freshAt, head.freshSize) : std::nullopt;
        if (!fresh) return std::nullopt;
        const std::string_view now = current.substr(static_cast<std::size_t>(at), n);
        if (old->size() != std::min<std::uint64_t>(n, head.oldSize > at ? head.oldSize - at : 0) ||
            fresh->size() != std::min<std::uint64_t>(n, head.freshSize > at ? head.freshSize - at : 0))
            return std::nullopt;  // the record is shorter than it said
        allOld = allOld && now == *old;
        allFresh = allFresh && now == *fresh;
        for (std::size_t i = 0; i < n; ++i) {
            const bool fromOld = i < old->size() && now[i] == (*old)[i];
            const bool fromFresh = i < fresh->size() && now[i] == (*fresh)[i];
            if (!fromOld && !fromFresh) return Verdict::Changed;
        }
    }
    if (allOld || allFresh) return Verdict::Finished;
    // A rewrite never makes the file shorter than the old content before it
    // cuts it to the new size, and then the new content is whole.
    return size >= head.oldSize ? Verdict::Restore : Verdict::Changed;
}

std::optional<std::string> OldContent(const Head& head, const ReadAt& read) {
    auto old = read(head.oldAt, static_cast<std::size_t>(head.oldSize));
    if (old && old->size() != head.oldSize) return std::nullopt;
    return old;
}

bool NoLongerNeeded(const Head& head, const std::optional<Named>& named) {
    if (head.links != 1) return false;
    return !named || named->id != head.id || (head.birth != 0 && named->birth != head.birth);
}

bool RewriteUnderRecord(std::string_view content, const std::function<bool()>& moveUntil,
                        const std::function<bool(std::string_view piece, std::uint64_t at)>& write,
                        const std::function<bool(std::uint64_t size)>& cut) {
    // A piece small enough to be written well within the window on a loaded machine.
    constexpr std::size_t kWritePiece = std::size_t{16} << 20;
    for (std::size_t at = 0; at < content.size(); at += kWritePiece)
        if (!moveUntil() || !write(content.substr(at, kWritePiece), at)) return false;
    return moveUntil() && cut(content.size());
}

bool IsTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + 6 && name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix &&
           std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(), IsAlnum);
}

std::string TemporaryTag(std::string_view forName) {
    // FNV-1a over the name in lower case: names match in any case there.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : forName) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 0x100000001b3ull;
    }
    static constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string tag;
    for (int i = 0; i < 4; ++i, hash /= digits.size()) tag += digits[hash % digits.size()];
    return tag;
}

bool IsTemporaryOf(std::string_view name, std::string_view forName) {
    return IsTemporaryName(name) && name.substr(kTemporaryPrefix.size(), 4) == TemporaryTag(forName);
}

}  // namespace jostl::files::recovery
