#pragma once
// A window's designed bounds, from its dialog template. The templates carry
// the design's pixels (the counterpart of the .ui files); Windows would read
// those numbers as dialog units, which follow the font, so each window puts
// its controls at the designed pixels itself, rescaled for the screen's DPI.
#include <map>

#include <windows.h>

struct Design {
    SIZE window{};               // the template's size: the window's outer size
    std::map<int, RECT> controls;  // control id -> left, top, right, bottom
};

// The designed bounds of the template with this id.
Design ReadDesign(int templateId);

// Puts every control of the window at its designed place.
void PlaceAsDesigned(HWND window, const Design& design);

// A designed length in pixels at 96 dots per inch, for this window's screen.
int Scaled(HWND window, int pixels);
