#pragma once
// A window's designed bounds, from its dialog template. The templates carry
// the design's pixels (the counterpart of the .ui files); Windows would read
// those numbers as dialog units, which follow the font, so each window puts
// its controls at the designed pixels itself, grown by the core's scale.
#include <map>

#include <windows.h>

#include "base/Scale.h"

struct Design {
    SIZE window{};               // the template's size: the window's outer size
    std::map<int, RECT> controls;  // control id -> left, top, right, bottom
};

// The designed bounds of the template with this id.
Design ReadDesign(int templateId);

// Puts every control of the window at its designed place, scaled.
void PlaceAsDesigned(HWND window, const Design& design, jostl::Scale scale);

// The density of the monitor a window is on.
jostl::Scale ScaleOf(HWND window);
