/*
 * Turns settings into button captions carrying accelerator marks. It also decides which key press
 * clicks which button and whether a click on the backdrop minimises the program.
 */
#include "JokeScreen.h"

#include "DialogLayout.h"
#include "Text.h"

namespace jostl {

JokeCaptions CaptionsFor(const JokeSettings& s) {
    JokeCaptions c;
    c.Exit = CutChars("&" + s.ExitCaption, kTextLimit);
    c.Joke = {"&" + s.FirstCaption, "&" + s.SecondCaption, "&" + s.ThirdCaption};
    c.Shown = {true, !s.SecondCaption.empty(), !s.ThirdCaption.empty()};
    return c;
}

std::optional<char32_t> AcceleratorOf(std::string_view caption) {
    // A "&&" pair is skipped as a literal ampersand. In "&&Yes &No" the scan starts at index 0,
    // resumes at 2, finds the "&" at 6 and returns 'n'. A "&" as the last character marks nothing.
    for (std::size_t i = caption.find('&'); i != std::string_view::npos; i = caption.find('&', i)) {
        if (i + 1 >= caption.size()) return std::nullopt;
        if (caption[i + 1] != '&') return LowerChar(CharAt(caption, i + 1));
        i += 2;
    }
    return std::nullopt;
}

std::optional<ScreenButton> ButtonForKey(const KeyPress& key, const std::array<ButtonState, kScreenButtons>& buttons) {
    if (key.kind == KeyPress::Kind::Enter) {
        if (key.shift || key.alt || key.ctrl) return std::nullopt;
        return ScreenButton::Exit;
    }
    if (key.kind != KeyPress::Kind::Character || key.ctrl) return std::nullopt;
    const char32_t wanted = LowerChar(key.character);
    // Buttons are tried in Exit, A, B, C order, so when two clickable captions mark the same
    // character, the earlier button wins.
    for (int b = 0; b < kScreenButtons; ++b) {
        if (!buttons[b].clickable) continue;
        if (AcceleratorOf(buttons[b].caption) == wanted) return static_cast<ScreenButton>(b);
    }
    return std::nullopt;
}

bool ClickMinimises(const Rect& dialog, std::int32_t x, std::int32_t y) { return !StrictlyInside(dialog, x, y); }

}  // namespace jostl
