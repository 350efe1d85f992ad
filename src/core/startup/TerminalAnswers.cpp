/*
 * Builds the --help and --version texts. Every variable-length piece passes through Wrapped, which
 * breaks text at blanks and cuts any word longer than the room left, counting characters rather
 * than bytes. Option, Place and Paragraph are presets of Wrapped: a two-column option row, an
 * indented path and a flush paragraph.
 */
#include "startup/TerminalAnswers.h"

#include "base/Text.h"

namespace jostl {

namespace {

// The first `n` characters of `s`, and the rest.
std::size_t BytesOfChars(std::string_view s, std::size_t n) {
    // Steps one character at a time by CharLength, stopping early at the end of s, and returns the
    // byte offset reached.
    std::size_t i = 0;
    while (n-- > 0 && i < s.size()) i += CharLength(s, i);
    return i;
}

// An argument's line: its name in a column of 15, the description beside it.
std::string Option(std::string_view name, std::string_view description) {
    std::string column = "  " + std::string(name);
    // Pads to column 17, which is two blanks plus a name column of 15. "  --help" has 8 characters
    // and gets 9 blanks; a name of 15 or more characters gets a single blank.
    column.append(column.size() < 17 ? 17 - column.size() : 1, ' ');
    // Continuation lines are indented 17, so wrapped descriptions stay in their column.
    return Wrapped(column, description, kTerminalWidth, 17);
}

// A place on its own indented line, whole.
std::string Place(std::string_view path) { return Wrapped("  ", path, kTerminalWidth, 2); }

std::string Paragraph(std::string_view text) { return Wrapped("", text, kTerminalWidth, 0); }

}  // namespace

std::string Wrapped(std::string_view prefix, std::string_view text, std::size_t width, std::size_t indent) {
    std::string out;
    std::string line(prefix);
    std::size_t lineChars = CountChars(prefix);
    bool fresh = true;  // nothing on the line but its prefix or margin yet
    auto endLine = [&] {
        out += line + "\n";
        // Continuation lines start with indent blanks, which count toward the width.
        line.assign(indent, ' ');
        lineChars = indent;
        fresh = true;
    };
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // Doubled, leading or trailing blanks give empty words, which are skipped.
        if (word.empty()) continue;
        std::size_t chars = CountChars(word);
        // A word that would overflow the line moves to a fresh one; the first word after a prefix
        // or margin never does.
        if (!fresh && lineChars + 1 + chars > width) {
            endLine();
        } else if (!fresh) {
            line += ' ';
            ++lineChars;
        }
        // Longer than the room left: as much as fits here, the rest below.
        while (lineChars + chars > width) {
            const std::size_t room = lineChars < width ? width - lineChars : 0;
            const std::size_t cut = BytesOfChars(word, room);
            line.append(word.substr(0, cut));
            word.remove_prefix(cut);
            // Whole characters were taken, so room comes off the character count while cut counts
            // bytes.
            chars -= room;
            endLine();
        }
        line.append(word);
        lineChars += chars;
        fresh = false;
    }
    // The last line is always ended, so empty text gives the prefix and a newline.
    return out + line + "\n";
}

std::string HelpText(const HelpPlaces& places, std::string_view bugAddress) {
    const std::string& ini = places.ini;
    return Wrapped("", "Usage: " + places.program + " [/Config | FILE...]", kTerminalWidth, 2) +
           "A practical joke: a frozen screen and buttons that dodge the mouse.\n"
           "\n" +
           Option("(no argument)", "the joke from " + ini + "; without that file, writes the sample and "
                                   "shows how to make a joke") +
           Option("/Config", "edits " + ini + " (so does any first argument with \"/\" or a C)") +
           Option("FILE...", "the joke from FILE (the arguments joined with blanks)") +
           Option("--help", "shows this text and exits") +
           Option("--version", "shows the version and exits") +
           "\n" +
           Paragraph(ini + " is looked for first in the executable's folder,") +
           Place(places.exeFolder) +
           "then in the per-user folder,\n" +
           Place(places.profileFolder) +
           Paragraph("The sample goes to " + places.profileFolder + "/JOSTL.ini.") +
           "\n"
           "The manual page jostl(6) tells more.\n" +
           Paragraph("Report bugs to: " + std::string(bugAddress));
}

std::string VersionText(std::string_view version, std::string_view copyright) {
    return "jostl (JOSTL) " + std::string(version) + "\n" + std::string(copyright) +
           "\n"
           "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace jostl
