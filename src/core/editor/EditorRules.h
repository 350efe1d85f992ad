#pragma once
// What the editor decides alike on every platform.
#include <optional>
#include <string>
#include <string_view>

namespace jostl {

// A switched-off joke button shows the caption that saving would drop, or
// "invisible" when there is none.
std::string SwitchedOffCaption(std::string_view editText);

// The line edit a carriage return typed in line edit `line` moves to: the
// next one, for lines 1 to 6.
std::optional<int> LineAfterCarriageReturn(int line);

}  // namespace jostl
