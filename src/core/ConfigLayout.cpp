/*
 * Places the editor's controls from the designed rectangles: a title button, a column of lines
 * under it, and check boxes and caption edits inset into the joke and exit buttons.
 */
#include "ConfigLayout.h"

namespace jostl {

ConfigLayout LayOutConfigWindow(const ConfigDesign& d) {
    ConfigLayout out;
    out.TitleButton = {8, 0, d.TitleButton.Width, 14};

    const std::int32_t lineWidth = d.WindowWidth - d.SaveButton.Width - 22;
    std::int32_t top = out.TitleButton.Top + out.TitleButton.Height;
    for (Rect& line : out.Lines) {
        line = {8, top, lineWidth, d.LineHeight};
        top += d.LineHeight;
    }

    for (int b = 0; b < 3; ++b) {
        const Rect& button = d.JokeButtons[b];
        const Rect& box = d.CheckBoxes[b];
        out.CheckBoxes[b] = {button.Left + 3, button.Top + 4, box.Width, box.Height};
        out.CaptionEdits[b] = {button.Left + box.Width + 6, button.Top + 2, d.CaptionEdits[b].Width, button.Height - 4};
    }
    const Rect& exit = d.ExitButton;
    out.CaptionEdits[3] = {exit.Left + 21, exit.Top + 2, d.CaptionEdits[3].Width, exit.Height - 4};
    return out;
}

std::int32_t SaveButtonLeft(std::int32_t windowWidth, std::int32_t saveWidth) { return windowWidth - saveWidth - 10; }

}  // namespace jostl
