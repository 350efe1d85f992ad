#pragma once
// The profile format's line rules: how a text splits into lines and what a
// line is. Shared by reading and editing (ProfileFormat.cpp, ProfileEdit.cpp).
#include <cstddef>
#include <string>
#include <string_view>

namespace jostl::profile::lines {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Line {
    std::size_t begin;  // first byte
    std::size_t end;    // one past the last byte before the line end ("\n", "\r\n" or a lone "\r")
    std::size_t next;   // first byte of the next line
};

enum class Kind { Other, Header, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;    // section or key name, trimmed
    std::size_t valueAt = 0;  // offset of the value within the line (after "=")
};

inline std::size_t ContentStart(std::string_view c) { return c.substr(0, 3) == kBom ? 3 : 0; }

// Finds the lines of a text from `from` on, in order. LF, CRLF and a lone CR
// each end a line, as the platform's own profile functions read them: files
// from old Mac editors have nothing but CRs. Each of CR and LF is searched for
// again only once passed, so a file without CRs costs one search for them.
class LineScanner {
public:
    explicit LineScanner(std::string_view c, std::size_t from = 0);
    // The line starting at `begin`; begins never decrease.
    Line At(std::size_t begin);

private:
    std::size_t Find(char ch, std::size_t from) const;
    std::string_view c_;
    std::size_t cr_;
    std::size_t lf_;
};

Line LineAt(std::string_view c, std::size_t begin);
Parsed Classify(std::string_view text);

// Calls visit(line, text, parsed) for every line after the byte-order mark,
// until it returns false.
template <class Visit>
void ForEachLine(std::string_view c, Visit visit) {
    LineScanner scan(c);
    for (std::size_t pos = ContentStart(c); pos < c.size();) {
        const Line line = scan.At(pos);
        pos = line.next;
        const std::string_view text = c.substr(line.begin, line.end - line.begin);
        if (!visit(line, text, Classify(text))) return;
    }
}

// Whether a name in the file (raw bytes) is the folded name asked for. Names
// are decoded like values (UTF-8, else Windows-1252) before they are compared.
bool NameIs(std::string_view raw, std::string_view wanted);
// A file that is not UTF-8 is a Windows-1252 file: new text goes into it in
// that encoding where every character has a byte there and the bytes read back
// as the same text; otherwise as UTF-8, which reads back on its own.
std::string InFileEncoding(std::string_view text, bool windows1252File);

// Names and values a write may put into the file; anything else is a
// programming error (std::logic_error).
void CheckWrite(std::string_view section, std::string_view key, std::string_view encodedValue);

}  // namespace jostl::profile::lines
