/*
 * Restates the profile edits one step at a time: each write or erase walks the whole text with
 * ForEachLine and builds a new string, and ApplySteps runs a plan's steps in order, each on the
 * previous result. A write replaces the value of the first matching key in the first section of
 * the name. Failing that, it inserts the entry after that section's last non-blank line, or else
 * appends a new section at the end, using the file's own line ending.
 */
#include "StepByStep.h"

#include <optional>

#include "profile/ProfileLines.h"
#include "base/Text.h"
#include "platform/PlatformPaths.h"

namespace jostl::stepbystep {

using namespace profile::lines;

namespace {

// The line-end rules the one-walk writer applies, step by step.
std::string_view LineEnding(std::string_view c) {
    // The first line break decides: CR LF makes the file CRLF even if later lines end in LF alone,
    // a lone CR makes it CR, and a text with no break takes kNewFileLineEnding.
    const std::size_t at = c.find_first_of("\r\n");
    if (at == std::string_view::npos) return kNewFileLineEnding;
    if (c[at] == '\n') return "\n";
    return at + 1 < c.size() && c[at + 1] == '\n' ? "\r\n" : "\r";
}

void EndLastLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n') return;
    // A last line ending in CR gets LF only in a CRLF file, so no second break is added.
    if (out.back() == '\r') {
        if (eol == "\r\n") out += '\n';
        return;
    }
    out += eol;
}

std::string_view LineEndBefore(std::string_view eol, std::string_view rest) {
    // In a CR file, a rest that starts with LF gets CR LF after the new entry, so that LF still
    // ends a line of its own instead of joining the entry's CR.
    return eol == "\r" && !rest.empty() && rest.front() == '\n' ? "\r\n" : eol;
}

}  // namespace

std::string ApplyWrite(std::string_view c, std::string_view section, std::string_view key,
                       std::string_view encodedValue) {
    CheckWrite(section, key, encodedValue);
    const std::string_view eol = LineEnding(c);
    // Re-encoding is needed only when something written is not ASCII and the file is not valid
    // UTF-8.
    const bool windows1252File = !(IsAscii(encodedValue) && IsAscii(key) && IsAscii(section)) && !IsValidUtf8(c);
    const std::string value = InFileEncoding(encodedValue, windows1252File);
    const std::string entry = InFileEncoding(key, windows1252File) + "=" + value;
    const std::string wantedSection = LowerCase(section);
    const std::string wantedKey = LowerCase(key);

    bool inSection = false;
    std::size_t insertAt = std::string_view::npos;  // after the section's last non-blank line
    std::optional<std::string> replaced;
    ForEachLine(c, [&](const Line& line, std::string_view text, const Parsed& p) {
        if (p.kind == Kind::Header) {
            // The next header after the wanted section ends the walk, because the key is not
            // there.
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
        // Blank lines do not move the insert point: [A], x=1, a blank line, [B] gets the new entry
        // after x=1 and keeps the blank line before [B].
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
    out += '[';
    out += InFileEncoding(section, windows1252File);
    out += ']';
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
        // Every header resets erasing, so each section of the name is dropped, duplicates too,
        // while lines before the first header stay.
        if (p.kind == Kind::Header) erasing = NameIs(p.name, wanted);
        if (!erasing) out += c.substr(line.begin, line.next - line.begin);
        return true;
    });
    return out;
}

std::string ApplySteps(std::string content, const std::vector<ProfileStep>& steps) {
    for (const ProfileStep& step : steps) {
        switch (step.action) {
            case ProfileStep::Action::WriteText:
                content = ApplyWrite(content, step.section, step.key, profile::EncodeText(step.value));
                break;
            case ProfileStep::Action::WriteExact:
                content = ApplyWrite(content, step.section, step.key, step.value);
                break;
            case ProfileStep::Action::EraseSection: content = ApplyErase(content, step.section); break;
        }
    }
    return content;
}

}  // namespace jostl::stepbystep
