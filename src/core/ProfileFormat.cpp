#include "ProfileFormat.h"

#include <charconv>
#include <stdexcept>

#include "PlatformPaths.h"
#include "Text.h"

namespace jostl {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Line {
    std::size_t begin;  // first byte
    std::size_t end;    // one past the last byte before the line end ("\n", "\r\n" or a lone "\r")
    std::size_t next;   // first byte of the next line
};

enum class Kind { Other, Header, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::size_t valueAt = 0; // offset of the value within the line (after "=")
};

std::size_t ContentStart(std::string_view c) { return c.substr(0, 3) == kBom ? 3 : 0; }

// LF, CRLF and a lone CR each end a line, as the platform's own profile
// functions read them: files from old Mac editors have nothing but CRs.
Line LineAt(std::string_view c, std::size_t begin) {
    const std::size_t at = c.find_first_of("\r\n", begin);
    if (at == std::string_view::npos) return {begin, c.size(), c.size()};
    const bool crlf = c[at] == '\r' && at + 1 < c.size() && c[at + 1] == '\n';
    return {begin, at, at + (crlf ? 2 : 1)};
}

Parsed Classify(std::string_view text) {
    Parsed p;
    const std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '[') {
        const std::size_t close = t.find(']');
        p.kind = Kind::Header;
        p.name = TrimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return p;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(text.substr(0, eq));
    p.valueAt = eq + 1;
    return p;
}

// Calls visit(line, text, parsed) for every line after the byte-order mark,
// until it returns false.
template <class Visit>
void ForEachLine(std::string_view c, Visit visit) {
    for (std::size_t pos = ContentStart(c); pos < c.size();) {
        const Line line = LineAt(c, pos);
        pos = line.next;
        const std::string_view text = c.substr(line.begin, line.end - line.begin);
        if (!visit(line, text, Classify(text))) return;
    }
}

// The file's own line end, decided by its first one.
std::string_view LineEnding(std::string_view c) {
    const std::size_t at = c.find_first_of("\r\n");
    if (at == std::string_view::npos) return kNewFileLineEnding;
    if (c[at] == '\n') return "\n";
    return at + 1 < c.size() && c[at + 1] == '\n' ? "\r\n" : "\r";
}

// Ends an unfinished last line. A trailing CR already ends it; in a CRLF file
// it is completed to the file's own line end.
void EndLastLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n') return;
    if (out.back() == '\r') {
        if (eol == "\r\n") out += '\n';
        return;
    }
    out += eol;
}

// A line end put before `rest` must not merge with it: a CR followed by the LF
// of an empty line would read as one CRLF and swallow that line.
std::string_view LineEndBefore(std::string_view eol, std::string_view rest) {
    return eol == "\r" && !rest.empty() && rest.front() == '\n' ? "\r\n" : eol;
}

// Names in a file are decoded like its values (UTF-8, else Windows-1252)
// before they are compared.
std::string FoldName(std::string_view raw) { return LowerCase(DecodeFileText(raw)); }

// Whether a name in the file is the folded name asked for.
bool NameIs(std::string_view raw, std::string_view wanted) {
    return IsAscii(raw) ? EqualsNoCase(raw, wanted) : FoldName(raw) == wanted;
}

// A file that is not UTF-8 is a Windows-1252 file: new text goes into it in
// that encoding where every character has a byte there and the bytes read back
// as the same text; otherwise as UTF-8, which reads back on its own.
std::string InFileEncoding(std::string_view text, bool windows1252File) {
    if (windows1252File)
        if (auto bytes = EncodeWindows1252(text); bytes && DecodeFileText(*bytes) == text) return std::move(*bytes);
    return std::string(text);
}

void CheckName(std::string_view name, std::string_view forbidden) {
    if (name.find_first_of(forbidden) != std::string_view::npos || name.find('\n') != std::string_view::npos ||
        name.find('\r') != std::string_view::npos)
        throw std::logic_error("invalid profile name: " + std::string(name));
}

}  // namespace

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
            auto [it, inserted] = index_.try_emplace(FoldName(p.name));
            section = inserted ? &it->second : nullptr;
        } else if (p.kind == Kind::Key && section) {
            section->try_emplace(FoldName(p.name), ValueSpan{line.begin + p.valueAt, text.size() - p.valueAt});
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
    raw = raw.substr(0, raw.find('\0'));
    raw = TrimBlanks(raw);
    if (raw.size() >= 2 && raw.front() == raw.back() && (raw.front() == '"' || raw.front() == '\''))
        raw = raw.substr(1, raw.size() - 2);
    return CutChars(DecodeFileText(raw), kValueLimit);
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    bool hex = false;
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
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (hex) {
        // Hexadecimal covers all 32 bits: $FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
        auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::string EncodeText(std::string_view text) {
    std::string out(text);
    // A line break or NUL would end the value early or start a new line.
    for (char& ch : out)
        if (ch == '\n' || ch == '\r' || ch == '\0') ch = ' ';
    const bool blankEdge = !out.empty() && (IsBlank(out.front()) || IsBlank(out.back()));
    const bool quotedPair = out.size() >= 2 && out.front() == out.back() && (out.front() == '"' || out.front() == '\'');
    return (blankEdge || quotedPair) ? '"' + out + '"' : out;
}

std::string ApplyWrite(std::string_view c, std::string_view section, std::string_view key,
                       std::string_view encodedValue) {
    CheckName(section, "]");
    CheckName(key, "=");
    if (encodedValue.find_first_of("\r\n") != std::string_view::npos)
        throw std::logic_error("profile value with a line break");
    const std::string_view eol = LineEnding(c);
    // Only non-ASCII text depends on the file's encoding; ASCII spares a scan of the whole file.
    const bool windows1252File =
        !(IsAscii(encodedValue) && IsAscii(key) && IsAscii(section)) && !IsValidUtf8(c);
    const std::string value = InFileEncoding(encodedValue, windows1252File);
    const std::string entry = InFileEncoding(key, windows1252File) + "=" + value;
    const std::string wantedSection = LowerCase(section);
    const std::string wantedKey = LowerCase(key);

    bool inSection = false;
    std::size_t insertAt = std::string_view::npos;  // after the section's last non-blank line
    std::optional<std::string> replaced;
    ForEachLine(c, [&](const Line& line, std::string_view text, const Parsed& p) {
        if (p.kind == Kind::Header) {
            if (inSection) return false;
            if (insertAt == std::string_view::npos && NameIs(p.name, wantedSection)) {
                inSection = true;
                insertAt = line.next;
            }
            return true;
        }
        if (!inSection) return true;
        if (p.kind == Kind::Key && NameIs(p.name, wantedKey)) {
            // Replace the value only: the line's key spelling and its line end stay.
            replaced = std::string(c.substr(0, line.begin + p.valueAt));
            *replaced += value;
            *replaced += c.substr(line.end);
            return false;
        }
        if (!TrimBlanks(text).empty()) insertAt = line.next;
        return true;
    });
    if (replaced) return std::move(*replaced);

    std::string out;
    if (insertAt != std::string_view::npos) {
        out = c.substr(0, insertAt);
        EndLastLine(out, eol);
        out += entry;
        out += LineEndBefore(eol, c.substr(insertAt));
        out += c.substr(insertAt);
        return out;
    }
    out = c;
    EndLastLine(out, eol);
    out += "[" + InFileEncoding(section, windows1252File) + "]";
    out += eol;
    out += entry;
    out += eol;
    return out;
}

std::string ApplyErase(std::string_view c, std::string_view section) {
    std::string out(c.substr(0, ContentStart(c)));
    const std::string wanted = LowerCase(section);
    bool erasing = false;
    ForEachLine(c, [&](const Line& line, std::string_view, const Parsed& p) {
        if (p.kind == Kind::Header) erasing = NameIs(p.name, wanted);
        if (!erasing) out += c.substr(line.begin, line.next - line.begin);
        return true;
    });
    return out;
}

}  // namespace profile

}  // namespace jostl
