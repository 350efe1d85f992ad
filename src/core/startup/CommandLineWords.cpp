#include "CommandLineWords.h"

namespace jostl {

namespace {
bool Blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> CommandLineWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // The program's name knows no escapes: quoted up to the next quote, or
    // up to the first blank.
    std::string name;
    if (i < n && line[i] == '"') {
        for (++i; i < n && line[i] != '"'; ++i) name += line[i];
        if (i < n) ++i;
    } else {
        for (; i < n && !Blank(line[i]); ++i) name += line[i];
    }
    words.push_back(std::move(name));

    while (i < n && Blank(line[i])) ++i;
    if (i == n) return words;
    std::string word;
    std::size_t backslashes = 0;  // just before this character
    int quotes = 0;               // 1: inside quotes; 2: one just closed them
    while (i < n) {
        const char c = line[i];
        if (Blank(c) && quotes == 0) {
            words.push_back(std::move(word));
            word.clear();
            backslashes = 0;
            while (i < n && Blank(line[i])) ++i;
            if (i == n) return words;
            continue;
        }
        if (c == '"') {
            // 2n backslashes and a quote: n backslashes, and the quote opens
            // or closes; 2n + 1: n backslashes and the quote itself.
            word.resize(word.size() - backslashes / 2 - backslashes % 2);
            if (backslashes % 2) word += '"';
            else ++quotes;
            backslashes = 0;
            // Quotes in a row: every third one is kept; a pair closes.
            for (++i; i < n && line[i] == '"'; ++i) {
                if (++quotes == 3) {
                    word += '"';
                    quotes = 0;
                }
            }
            if (quotes == 2) quotes = 0;
            continue;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        word += c;
        ++i;
    }
    words.push_back(std::move(word));
    return words;
}

}  // namespace jostl
