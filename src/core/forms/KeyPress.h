#pragma once
// A key as a window reports it: what was pressed and the modifiers held, as
// they are. What a key means (which button it clicks, whether it types a
// line break) is decided by the joke and the editor alike on every platform.
namespace jostl {

struct KeyPress {
    enum class Kind { Enter, Escape, Character, Other };
    Kind kind = Kind::Other;
    char32_t character = 0;  // Kind::Character, in either case
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool logo = false;  // the Windows/Super keys

    // Ctrl with Alt is AltGr on the keyboards that have it: the character it
    // types counts as typed, with Alt held.
    bool CommandHeld() const { return (ctrl && !alt) || logo; }
    bool NoModifiers() const { return !shift && !alt && !ctrl && !logo; }
};

}  // namespace jostl
