/*
 * Holds the format's line rules, the reading of a snapshot and the value rules. LineScanner splits
 * text into lines ended by CR, LF or CRLF, keeping the next CR and LF it found so that a forward
 * walk searches each stretch once, and Classify sorts a line into a header, a key or neither.
 * ProfileSnapshot::FromContent indexes the first section of each name and the first key of each
 * name in it as offsets into its own content, so Find decodes a value only when asked.
 * ValueFromRaw, ParseInteger and EncodeText turn raw values into text and integers and back.
 */
#include "ProfileFormat.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/PlatformPaths.h"
#include "ProfileLines.h"
#include "base/Text.h"

namespace jostl {

namespace profile::lines {

LineScanner::LineScanner(std::string_view c, std::size_t from) : c_(c), cr_(Find('\r', from)), lf_(Find('\n', from)) {}

std::size_t LineScanner::Find(char ch, std::size_t from) const {
    if (from >= c_.size()) return std::string_view::npos;
    const void* at = std::memchr(c_.data() + from, ch, c_.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - c_.data()) : std::string_view::npos;
}

// Cached positions are searched again only once they fall before begin, so calls must move forward
// through the text.
Line LineScanner::At(std::size_t begin) {
    if (cr_ < begin) cr_ = Find('\r', begin);
    if (lf_ < begin) lf_ = Find('\n', begin);
    const std::size_t at = std::min(cr_, lf_);
    // With no line end left, the line runs to the end of the text and its end equals next.
    if (at == std::string_view::npos) return {begin, c_.size(), c_.size()};
    // For "a\r\nb" the first line is {0, 1, 3}; a lone CR or LF takes one byte.
    const bool crlf = at == cr_ && lf_ == at + 1;
    return {begin, at, at + (crlf ? 2 : 1)};
}

Line LineAt(std::string_view c, std::size_t begin) { return LineScanner(c, begin).At(begin); }

Parsed Classify(std::string_view text) {
    Parsed p;
    const std::string_view t = TrimBlanks(text);
    // A line is a header whenever its first non-blank byte is '['; the name stops at the first ']'
    // or runs to the line end, so "  [ Main ] x" gives "Main".
    if (!t.empty() && t.front() == '[') {
        const std::size_t close = t.find(']');
        p.kind = Kind::Header;
        p.name = TrimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return p;
    }
    // The '=' is found in the untrimmed text so that valueAt is an offset into the line as it
    // stands; a line with neither '[' nor '=' keeps the default kind.
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(text.substr(0, eq));
    p.valueAt = eq + 1;
    return p;
}

bool NameIs(std::string_view raw, std::string_view wanted) {
    // wanted must already be folded; non-ASCII names are decoded from the file's bytes before
    // folding.
    return IsAscii(raw) ? EqualsNoCase(raw, wanted) : LowerCase(DecodeFileText(raw)) == wanted;
}

std::string InFileEncoding(std::string_view text, bool windows1252File) {
    // Windows-1252 bytes are used only when they read back as the same text, otherwise the text
    // stays UTF-8.
    if (windows1252File)
        if (auto bytes = EncodeWindows1252(text); bytes && DecodeFileText(*bytes) == text) return std::move(*bytes);
    return std::string(text);
}

namespace {

void CheckName(std::string_view name, std::string_view forbidden) {
    if (name.find_first_of(forbidden) != std::string_view::npos || name.find('\n') != std::string_view::npos ||
        name.find('\r') != std::string_view::npos)
        throw std::logic_error("invalid profile name: " + std::string(name));
}

}  // namespace

void CheckWrite(std::string_view section, std::string_view key, std::string_view encodedValue) {
    CheckName(section, "]");
    CheckName(key, "=");
    // Such a key's line would read as a section header, never as the key.
    if (const std::string_view k = TrimBlanks(key); !k.empty() && k.front() == '[')
        throw std::logic_error("invalid profile name: " + std::string(key));
    // This runs on the encoded value, so for text writes EncodeText has already replaced line
    // breaks.
    if (encodedValue.find_first_of("\r\n") != std::string_view::npos)
        throw std::logic_error("profile value with a line break");
}

}  // namespace profile::lines

using namespace profile::lines;

// ---- reading ----

ProfileSnapshot ProfileSnapshot::FromContent(std::string content) {
    ProfileSnapshot s;
    s.content_ = std::move(content);
    s.Index();
    return s;
}

void ProfileSnapshot::Index() {
    const std::string_view c = content_;
    std::unordered_map<std::string, ValueSpan>* section = nullptr;
    ForEachLine(c, [&](const Line& line, std::string_view text, const Parsed& p) {
        if (p.kind == Kind::Header) {
            // Only the first section of a name counts, as for writing.
            auto [it, inserted] = index_.try_emplace(LowerCase(DecodeFileText(p.name)));
            section = inserted ? &it->second : nullptr;
        } else if (p.kind == Kind::Key && section) {
            // The first line of a key wins; its span runs untrimmed from after '=' to the line
            // end.
            section->try_emplace(LowerCase(DecodeFileText(p.name)), ValueSpan{line.begin + p.valueAt, text.size() - p.valueAt});
        }
        return true;
    });
}

std::vector<std::pair<std::string, std::string>> ProfileSnapshot::Keys() const {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [section, entries] : index_)
        for (const auto& entry : entries) keys.emplace_back(section, entry.first);
    return keys;
}

std::optional<std::string> ProfileSnapshot::Find(std::string_view section, std::string_view key) const {
    const auto s = index_.find(LowerCase(section));
    if (s == index_.end()) return std::nullopt;
    const auto k = s->second.find(LowerCase(key));
    if (k == s->second.end()) return std::nullopt;
    return profile::ValueFromRaw(std::string_view(content_).substr(k->second.at, k->second.size));
}

std::string ProfileSnapshot::ReadText(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Find(section, key);
    return v ? std::move(*v) : std::string(def);
}

std::int32_t ProfileSnapshot::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
    const auto v = Find(section, key);
    if (!v) return def;
    return profile::ParseInteger(*v).value_or(def);
}

// ---- the rules on contents ----

namespace profile {

std::string ValueFromRaw(std::string_view raw) {
    // For example ` "a b" ` becomes `a b`: cut at a NUL, trimmed, one matching pair of quotes
    // stripped, decoded, then cut to kValueLimit.
    raw = raw.substr(0, raw.find('\0'));
    raw = TrimBlanks(raw);
    if (raw.size() >= 2 && raw.front() == raw.back() && (raw.front() == '"' || raw.front() == '\''))
        raw = raw.substr(1, raw.size() - 2);
    return CutChars(DecodeFileText(raw), kValueLimit);
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    bool hex = false;
    // A "0x" prefix takes no sign; otherwise a sign may precede '$', so "-$10" gives -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    } else {
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        if (!text.empty() && text[0] == '$') {
            hex = true;
            text.remove_prefix(1);
        }
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
    // The whole text must be digits, so "12a" or " 12" fails.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (hex) {
        // Hexadecimal covers all 32 bits: $FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
        auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    // The range is asymmetric: -2147483648 parses, 2147483648 does not.
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::string EncodeText(std::string_view text) {
    std::string out(text);
    // A line break or NUL would end the value early or start a new line.
    for (char& ch : out)
        if (ch == '\n' || ch == '\r' || ch == '\0') ch = ' ';
    // Blank edges or a quoted pair get surrounding quotes because ValueFromRaw would trim or strip
    // them: " x" is stored as "\" x\"" and reads back as " x".
    const bool blankEdge = !out.empty() && (IsBlank(out.front()) || IsBlank(out.back()));
    const bool quotedPair = out.size() >= 2 && out.front() == out.back() && (out.front() == '"' || out.front() == '\'');
    return (blankEdge || quotedPair) ? '"' + out + '"' : out;
}

}  // namespace profile

}  // namespace jostl
