/*
 * Text helpers that treat strings as UTF-8 and treat any byte outside a valid sequence as one
 * character of its own. DecodeUtf8 is the single decoder behind every scan: counting, cutting,
 * validation, lower-casing and Windows-1252 conversion. File bytes that are not valid UTF-8 are
 * mapped through a Windows-1252 table, and EncodeWindows1252 reverses that mapping. Case folding
 * covers only ASCII and the Latin-1 capitals.
 */
#include "Text.h"

#include <cstdint>
#include <cstring>

namespace jostl {

namespace {

// Decodes the character at s[i]; returns its byte length (0 when invalid).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t* out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    // The lead byte fixes the sequence length, the payload bits and the smallest code point that
    // length may carry. Continuation bytes (10xxxxxx) and 0xF8 and above are rejected here.
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the string is invalid, not read past the end.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values above U+10FFFF and surrogates are rejected. For example, C0 80
    // decodes to 0, which is below the minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *out = cp;
    return len;
}

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t CharLength(std::string_view s, std::size_t i) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(s, i, &cp);
    // An invalid byte counts as length 1, so every loop still advances.
    return len == 0 ? 1 : len;
}

std::size_t CountChars(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
    return n;
}

// The result can be longer than limit bytes. For example, "é" followed by "a" with limit 1 keeps
// two bytes.
std::string CutChars(std::string_view s, std::size_t limit) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < limit && i < s.size(); ++n) i += CharLength(s, i);
    return std::string(s.substr(0, i));
}

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (std::size_t i = 0; i < s.size();) {
        // Whole files pass here: ASCII eight bytes at a time.
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        // When the fast loop reached the end, nothing is left to decode.
        if (i == s.size()) break;
        const std::size_t len = DecodeUtf8(s, i, &cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string DecodeFileText(std::string_view bytes) {
    // Valid UTF-8 is kept as is. Otherwise every byte is remapped: 0x80..0x9F through the table,
    // and any other byte as the code point of the same value. For example, 0xE9 becomes U+00E9,
    // which is C3 A9.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) AppendUtf8(out, kCp1252High[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

std::optional<std::string> EncodeWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(text, i, &cp);
        if (len == 0) return std::nullopt;
        i += len;
        // Code points U+00A0..U+00FF share their byte. U+0080..U+009F and beyond are found only
        // through the table: U+20AC gives 0x80, while U+0080 is not in the table and fails.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        std::size_t b = 0;
        while (b < 32 && kCp1252High[b] != cp) ++b;
        if (b == 32) return std::nullopt;
        out += static_cast<char>(0x80 + b);
    }
    return out;
}

bool IsAscii(std::string_view s) {
    for (const char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

char32_t CharAt(std::string_view s, std::size_t i) {
    char32_t cp;
    // On an invalid sequence, the byte's own value is returned.
    return DecodeUtf8(s, i, &cp) == 0 ? static_cast<unsigned char>(s[i]) : cp;
}

char32_t LowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // Latin-1 capitals U+00C0..U+00DE shift by 0x20 to their small letters, skipping U+00D7, the
    // multiplication sign. For example, U+00C9 becomes U+00E9.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

std::string LowerCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, &cp);
        if (len == 0) {
            // An invalid byte is copied unchanged, so the byte length of the string is kept.
            out += s[i++];
            continue;
        }
        AppendUtf8(out, LowerChar(cp));
        i += len;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Lower-casing keeps every character's byte length.
    if (a.size() != b.size()) return false;
    auto low = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // The first non-ASCII byte switches to comparing both whole strings lower-cased.
        if (ca >= 0x80 || cb >= 0x80) return LowerCase(a) == LowerCase(b);
        if (low(ca) != low(cb)) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    // Only spaces and tabs count as blanks; line breaks are kept.
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return TrimTrailingBlanks(s.substr(b));
}

std::string_view TrimTrailingBlanks(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return s.substr(0, e);
}

}  // namespace jostl
