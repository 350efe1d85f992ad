/*
 * Builds the editor's layout from the form's designed bounds. DesignedConfigWindow reads those
 * bounds once. LayOutConfigWindow places every control in designed pixels and scales each
 * rectangle at the end. SaveButtonLeft keeps the Save button a fixed margin from the window's
 * right edge.
 */
#include "ConfigLayout.h"

#include "forms/FormDesign.h"

namespace jostl {

ConfigDesign DesignedConfigWindow() {
    ConfigDesign d;
    d.WindowWidth = DesignOf(Form::Editor).size.width;
    d.TitleButton = DesignedBounds(editor::bTitle);
    d.SaveButton = DesignedBounds(editor::bSave);
    d.LineHeight = DesignedBounds(editor::eCaption1).height;
    constexpr ControlId buttons[] = {editor::ButtonA, editor::ButtonB, editor::ButtonC};
    constexpr ControlId boxes[] = {editor::cbFirst, editor::cbSecond, editor::cbThird};
    // Index 3 is eExit, matching CaptionEdits[3].
    constexpr ControlId edits[] = {editor::eFirst, editor::eSecond, editor::eThird, editor::eExit};
    for (int b = 0; b < 3; ++b) {
        d.JokeButtons[b] = DesignedBounds(buttons[b]);
        d.CheckBoxes[b] = DesignedBounds(boxes[b]);
    }
    for (int e = 0; e < 4; ++e) d.CaptionEdits[e] = DesignedBounds(edits[e]);
    d.ExitButton = DesignedBounds(editor::ExitButton);
    return d;
}

ConfigLayout LayOutConfigWindow(const ConfigDesign& d, Scale s) {
    ConfigLayout out;
    out.TitleButton = {8, 0, d.TitleButton.width, 14};

    const std::int32_t lineWidth = d.WindowWidth - d.SaveButton.width - 22;
    std::int32_t top = out.TitleButton.top + out.TitleButton.height;
    for (Rect& line : out.Lines) {
        line = {8, top, lineWidth, d.LineHeight};
        top += d.LineHeight;
    }

    for (int b = 0; b < 3; ++b) {
        const Rect& button = d.JokeButtons[b];
        const Rect& box = d.CheckBoxes[b];
        // Worked example: a button at (10, 100), 25 high, with a box 13 wide puts the box at (13,
        // 104) and the edit at (29, 102), 21 high, so both lie inside the button.
        out.CheckBoxes[b] = {button.left + 3, button.top + 4, box.width, box.height};
        out.CaptionEdits[b] = {button.left + box.width + 6, button.top + 2, d.CaptionEdits[b].width, button.height - 4};
    }
    const Rect& exit = d.ExitButton;
    // The exit button has no check box, so its edit starts a fixed 21 pixels in.
    out.CaptionEdits[3] = {exit.left + 21, exit.top + 2, d.CaptionEdits[3].width, exit.height - 4};
    out.SaveButton = d.SaveButton;
    out.JokeButtons = d.JokeButtons;
    out.ExitButton = d.ExitButton;

    // Scaling comes last, so every offset above is in designed pixels.
    out.TitleButton = s(out.TitleButton);
    for (Rect& r : out.Lines) r = s(r);
    for (Rect& r : out.CheckBoxes) r = s(r);
    for (Rect& r : out.CaptionEdits) r = s(r);
    out.SaveButton = s(out.SaveButton);
    for (Rect& r : out.JokeButtons) r = s(r);
    out.ExitButton = s(out.ExitButton);
    return out;
}

std::int32_t SaveButtonLeft(std::int32_t windowWidth, std::int32_t saveWidth, Scale s) {
    // Only the 10-pixel margin is scaled here; the two widths passed in are already on-screen
    // values.
    return windowWidth - saveWidth - s(10);
}

}  // namespace jostl
