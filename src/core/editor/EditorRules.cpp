/*
 * Two platform-neutral rules: the caption a switched-off joke button shows, and the line a
 * carriage return moves to.
 */
#include "EditorRules.h"

#include "settings/JokeSettings.h"

namespace jostl {

std::string SwitchedOffCaption(std::string_view editText) {
    return editText.empty() ? std::string("invisible") : std::string(editText);
}

std::optional<int> LineAfterCarriageReturn(int line) {
    if (line < 1 || line >= kLineCount) return std::nullopt;
    return line + 1;
}

}  // namespace jostl
