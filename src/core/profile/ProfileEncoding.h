#pragma once
// How a profile file's bytes hold its text. The format's rules read 8-bit text
// (UTF-8, else Windows-1252). The platform's profile functions also read and
// write a file in UTF-16 LE that starts with its byte-order mark (Notepad's
// "Unicode"): the rules get such a file's text in UTF-8, the program's own
// texts, and a save writes the result back in UTF-16 LE behind its mark, so
// that a file never holds two encodings.
#include <string>
#include <string_view>

namespace jostl::profile {

enum class FileEncoding {
    EightBit,  // no mark, or UTF-8's
    Utf16LE,   // FF FE, then UTF-16 LE
    Utf16LEBare,  // UTF-16 LE without the mark, told as Windows tells it: an even
                  // length and mostly zero high bytes (a NUL, no 8-bit text has)
    Unknown,   // the mark of UTF-16 BE or UTF-32, or UTF-16 BE without one: read as
               // 8-bit text, never written
};

FileEncoding EncodingOf(std::string_view file);

// Whether a save can put the file's text back as it was: not for an unknown
// encoding, nor for UTF-16 cut in the middle of a code unit.
bool CanRewrite(std::string_view file);

// Whether the file is UTF-16 LE, with its mark or without.
bool IsUtf16(std::string_view file);

// A UTF-16 LE file's text (after its mark, if any) in UTF-8. An unpaired surrogate
// becomes the three bytes UTF-8 would give it, so that Utf16File gives back
// every file byte for byte; a stray last byte is left out.
std::string TextOfUtf16(std::string_view file);
// The UTF-16 LE file, mark first (unless `mark` is false), of a text in UTF-8; a byte that is no part
// of a UTF-8 character stands for its Windows-1252 character, as it reads.
std::string Utf16File(std::string_view text, bool mark = true);

// The text the format's rules read, in place of the file's bytes.
std::string TextOfFile(std::string file);

}  // namespace jostl::profile
