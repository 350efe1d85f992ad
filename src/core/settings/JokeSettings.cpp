/*
 * Turns profile texts into settings fields: texts are cut to a limit, never refused, and style
 * words become flags.
 */
#include "JokeSettings.h"

#include "base/Text.h"

namespace jostl {

void Store(std::string& field, std::string_view value, std::size_t limit) {
    field = CutChars(value, limit);
}

FontStyleSet StyleFromText(std::string_view text) {
    const std::string lowered = LowerCase(CutChars(text, kTextLimit));
    FontStyleSet set;
    const auto add = [&](std::string_view word, FontStyleSet::Flag flag) {
        // Words match as substrings, so "Bold+Italic" lowers to "bold+italic" and gives bits 1 | 2
        // = 3.
        if (lowered.find(word) != std::string::npos) set.bits |= flag;
    };
    add("bold", FontStyleSet::Bold);
    add("italic", FontStyleSet::Italic);
    add("under", FontStyleSet::Underline);
    add("strike", FontStyleSet::StrikeOut);
    return set;
}

}  // namespace jostl
