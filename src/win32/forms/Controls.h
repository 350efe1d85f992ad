#pragma once
// The native controls, one small place per designed kind: how each is made
// from its description, and the few things only that kind does.
#include <windows.h>

#include "forms/FormDesign.h"

// What every kind is made with: its window, its record, where it stands
// (scaled), its command id and font.
struct ControlArgs {
    HWND parent = nullptr;
    const jostl::ControlDesign* design = nullptr;
    RECT bounds{};
    int commandId = 0;
    HFONT font = nullptr;
    bool drawn = false;  // a button that draws its face itself
};

// The control for `args.design`'s kind, below the ones made before it.
HWND CreateControl(const ControlArgs& args);

namespace Label {
HWND Create(const ControlArgs& args);
}

namespace Button {
HWND Create(const ControlArgs& args);
// The default button's heavy border, on or off.
void SetDefault(HWND button, bool isDefault);
// The face of a button that draws itself, its caption in `textColour`.
void Draw(const DRAWITEMSTRUCT& item, COLORREF textColour);
}  // namespace Button

namespace Edit {
HWND Create(const ControlArgs& args);
// The 3-D look is a sunken client edge; without it, a flat line.
void SetCtl3D(HWND edit, bool on);
}  // namespace Edit

namespace CheckBox {
HWND Create(const ControlArgs& args);
bool Checked(HWND box);
// Sets the mark only: no click is reported.
void SetChecked(HWND box, bool checked);
}  // namespace CheckBox

// The system's colour index (COLOR_…) for a designed colour; `fallback` for Default.
int SystemColourIndex(jostl::SystemColour colour, int fallback);
