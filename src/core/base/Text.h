#pragma once
// Texts are UTF-8 byte strings. Limits count characters, so a cut never splits
// one; a byte that is not part of a valid UTF-8 sequence counts as one character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jostl {

// Length of the character starting at s[i]: 1 for ASCII or a stray byte.
std::size_t CharLength(std::string_view s, std::size_t i);

std::size_t CountChars(std::string_view s);

// The first `limit` characters of s.
std::string CutChars(std::string_view s, std::size_t limit);

bool IsValidUtf8(std::string_view s);

// Bytes from a file: kept when they are valid UTF-8, otherwise read as
// Windows-1252 (files written on Windows stay readable).
std::string DecodeFileText(std::string_view bytes);

// The Windows-1252 bytes of a UTF-8 text, or nothing when the text is not
// valid UTF-8 or has a character that Windows-1252 lacks.
std::optional<std::string> EncodeWindows1252(std::string_view text);

bool IsAscii(std::string_view s);

// The character starting at s[i]; a stray byte stands for itself.
char32_t CharAt(std::string_view s, std::size_t i);

// Appends any code point up to U+10FFFF in UTF-8, surrogates included.
void AppendUtf8(std::string& out, char32_t cp);

// Lower-casing for names and style words: ASCII and the Latin-1 letters.
char32_t LowerChar(char32_t c);
std::string LowerCase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks as the profile format trims them.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimTrailingBlanks(std::string_view s);

}  // namespace jostl
