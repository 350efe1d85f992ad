/*
 * Works out how a profile file's bytes hold its text and converts between UTF-16 LE and UTF-8, so
 * that the format's rules always read 8-bit text. EncodingOf decides from the leading marks or,
 * failing those, from how zero bytes fall on even and odd offsets, and CanRewrite, IsUtf16 and
 * TextOfFile all build on its answer. TextOfUtf16 keeps an unpaired surrogate as the three bytes
 * UTF-8 would give it, and Utf16File recognises those bytes and writes the unit back unchanged.
 */
#include "ProfileEncoding.h"

#include "base/Text.h"

namespace jostl::profile {

namespace {

constexpr std::string_view kUtf16LE = "\xFF\xFE";
constexpr std::string_view kUtf16BE = "\xFE\xFF";
// The explicit length keeps the NUL bytes, where a literal alone would end at the first one; the
// UTF-32 marks are tested first because the little-endian one begins with the UTF-16 LE mark.
constexpr std::string_view kUtf32LE{"\xFF\xFE\0\0", 4};
constexpr std::string_view kUtf32BE{"\0\0\xFE\xFF", 4};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

unsigned Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// One UTF-16 code unit, low byte first; callers pass values below 0x10000.
void AppendUnit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// For example U+1F600 less 0x10000 is 0xF600, giving the units 0xD800|0x3D = 0xD83D and
// 0xDC00|0x200 = 0xDE00.
void AppendUtf16(std::string& out, char32_t cp) {
    if (cp < 0x10000) return AppendUnit(out, cp);
    cp -= 0x10000;
    AppendUnit(out, 0xD800 | (cp >> 10));
    AppendUnit(out, 0xDC00 | (cp & 0x3FF));
}

// Matches the UTF-8 form of a surrogate code point (ED, A0 to BF, a continuation byte), which only
// TextOfUtf16 produces; the bounds test makes sure all three bytes exist.
bool IsSurrogateBytes(std::string_view s, std::size_t i) {
    return i + 2 < s.size() && Byte(s, i) == 0xED && Byte(s, i + 1) >= 0xA0 && Byte(s, i + 1) <= 0xBF &&
           (Byte(s, i + 2) & 0xC0) == 0x80;
}

}  // namespace

FileEncoding EncodingOf(std::string_view file) {
    if (StartsWith(file, kUtf32LE) || StartsWith(file, kUtf32BE) || StartsWith(file, kUtf16BE))
        return FileEncoding::Unknown;
    if (StartsWith(file, kUtf16LE)) return FileEncoding::Utf16LE;
    // An empty, one-byte or odd-length file can't be bare UTF-16.
    if (file.size() < 2 || file.size() % 2 != 0) return FileEncoding::EightBit;
    std::size_t zeroHigh = 0, zeroLow = 0;
    for (std::size_t i = 0; i < file.size(); i += 2) {
        zeroLow += file[i] == '\0';
        zeroHigh += file[i + 1] == '\0';
    }
    const std::size_t units = file.size() / 2;
    // For example, 10 units with 6 zero high bytes (12 > 10) and 2 zero low bytes (8 < 10) count
    // as bare UTF-16 LE.
    if (zeroHigh * 2 > units && zeroLow * 4 < units) return FileEncoding::Utf16LEBare;
    // The same the other way round: UTF-16 BE without its mark.
    if (zeroLow * 2 > units && zeroHigh * 4 < units) return FileEncoding::Unknown;
    return FileEncoding::EightBit;
}

bool IsUtf16(std::string_view file) {
    const FileEncoding encoding = EncodingOf(file);
    return encoding == FileEncoding::Utf16LE || encoding == FileEncoding::Utf16LEBare;
}

bool CanRewrite(std::string_view file) {
    switch (EncodingOf(file)) {
        case FileEncoding::EightBit: return true;
        // An odd length ends in the middle of a code unit, whose last byte a rewrite would lose.
        case FileEncoding::Utf16LE: return file.size() % 2 == 0;
        case FileEncoding::Utf16LEBare: return true;
        case FileEncoding::Unknown: return false;
    }
    return false;
}

std::string TextOfUtf16(std::string_view file) {
    std::string out;
    out.reserve(file.size() * 3 / 2);
    const std::size_t end = file.size() - file.size() % 2;
    auto unitAt = [&](std::size_t i) -> char32_t { return Byte(file, i) | (Byte(file, i + 1) << 8); };
    for (std::size_t i = StartsWith(file, kUtf16LE) ? kUtf16LE.size() : 0; i < end; i += 2) {
        char32_t cp = unitAt(i);
        // A high surrogate joins only a low one right after it; otherwise it is written alone, as
        // three bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < end) {
            if (const char32_t low = unitAt(i + 2); low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16File(std::string_view text, bool mark) {
    std::string out(mark ? kUtf16LE : std::string_view());
    out.reserve(kUtf16LE.size() + text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        if (IsSurrogateBytes(text, i)) {
            AppendUnit(out, ((Byte(text, i) & 0x0F) << 12) | ((Byte(text, i + 1) & 0x3F) << 6) | (Byte(text, i + 2) & 0x3F));
            i += 3;
            continue;
        }
        const std::size_t length = CharLength(text, i);
        // A lone byte of 0x80 or above is read as its Windows-1252 character.
        if (length > 1 || Byte(text, i) < 0x80) AppendUtf16(out, CharAt(text, i));
        else AppendUtf16(out, CharAt(DecodeFileText(text.substr(i, 1)), 0));
        i += length;
    }
    return out;
}

std::string TextOfFile(std::string file) {
    return IsUtf16(file) ? TextOfUtf16(file) : std::move(file);
}

}  // namespace jostl::profile
