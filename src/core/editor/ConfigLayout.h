#pragma once
// Where the editor window puts its controls: the line edits stacked under the
// Title button, the check boxes and caption edits laid over their buttons, and
// the Save button at the right edge.
#include <array>
#include <cstdint>

#include "base/Geometry.h"
#include "settings/JokeSettings.h"
#include "base/Scale.h"

namespace jostl {

// The designed bounds the layout starts from.
struct ConfigDesign {
    std::int32_t WindowWidth = 0;
    Rect TitleButton;
    Rect SaveButton;
    std::int32_t LineHeight = 0;                // height of each line edit
    std::array<Rect, 3> JokeButtons;            // ButtonA, ButtonB, ButtonC
    Rect ExitButton;
    std::array<Rect, 3> CheckBoxes;             // cbFirst, cbSecond, cbThird
    std::array<Rect, 4> CaptionEdits;           // eFirst, eSecond, eThird, eExit
};

// The designed bounds of TConfigForm's controls.
ConfigDesign DesignedConfigWindow();

struct ConfigLayout {
    Rect TitleButton;
    std::array<Rect, kLineCount> Lines;
    std::array<Rect, 3> CheckBoxes;
    std::array<Rect, 4> CaptionEdits;
    // Where they were designed.
    Rect SaveButton;
    std::array<Rect, 3> JokeButtons;
    Rect ExitButton;
};

// Worked out in designed pixels, each bound then scaled.
ConfigLayout LayOutConfigWindow(const ConfigDesign& design, Scale scale = {});

// The Save button's left edge: 10 pixels (scaled) from the window's right edge.
std::int32_t SaveButtonLeft(std::int32_t windowWidth, std::int32_t saveWidth, Scale scale = {});

}  // namespace jostl
