#pragma once
// What the joke screen decides alike on every platform: the buttons' captions
// with their accelerator marks, which key clicks which button, and which
// clicks on the backdrop minimise the program. The windows only carry it out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "JokeSettings.h"
#include "JumpTables.h"

namespace jostl {

// The backdrop's buttons, in the order a key looks for the button it clicks.
enum class ScreenButton { Exit, A, B, C };
constexpr int kScreenButtons = 4;

struct JokeCaptions {
    std::string Exit;                           // "&" + ExitCaption, cut to 255 characters
    std::array<std::string, kJokeButtons> Joke;  // "&" + each joke caption
    std::array<bool, kJokeButtons> Shown;        // the first always; the others when captioned
};

// The leading "&" makes a caption's first character its accelerator; a
// caption that itself starts with "&" shows it, because "&&" is a literal "&".
JokeCaptions CaptionsFor(const JokeSettings& settings);

// The character a caption marks with a single "&", lower-cased; none when no
// character is marked.
std::optional<char32_t> AcceleratorOf(std::string_view caption);

struct KeyPress {
    enum class Kind { Enter, Character, Other };
    Kind kind = Kind::Other;
    char32_t character = 0;  // Kind::Character, in either case
    bool shift = false;
    bool alt = false;
    bool ctrl = false;       // also the logo keys
};

struct ButtonState {
    std::string_view caption;
    bool clickable = false;  // shown and enabled
};

// Enter alone clicks the default button, Quit. A character, plain, with Shift
// or with Alt (never with Ctrl), clicks the first clickable button whose
// caption marks it, regardless of case. Anything else clicks nothing.
std::optional<ScreenButton> ButtonForKey(const KeyPress& key, const std::array<ButtonState, kScreenButtons>& buttons);

// A click on the backdrop minimises the program unless it lies strictly inside
// the dialog's outer rectangle (its caption bar included, its edges not).
bool ClickMinimises(const Rect& dialog, std::int32_t x, std::int32_t y);

}  // namespace jostl
