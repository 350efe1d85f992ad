#pragma once
// Where the dialog stands when it is drawn on a photograph instead of being
// photographed, and the parts of its frame: the arithmetic only; painting is
// the front end's.
#include <cstdint>

#include "base/Geometry.h"
#include "base/Scale.h"

namespace jostl {

// A sizeable frame: a raised two-pixel edge and two pixels of frame face.
constexpr std::int32_t kFrameEdge = 2;
constexpr std::int32_t kFrameWidth = 4;
// The caption bar, and the one-pixel line of frame face below it.
constexpr std::int32_t kCaptionHeight = 18;
constexpr std::int32_t kCaptionGap = 1;
// The title starts this far into the caption bar; there are no border icons.
constexpr std::int32_t kTitleIndent = 4;

struct DrawnFrame {
    Rect outer;    // the whole window, frame included
    Rect inner;    // inside the raised edge: frame face
    Rect caption;  // the caption bar
    Rect title;    // where the title's text goes, clipped to it
    Rect client;   // the client area, in the window colour
};

// The parts of a dialog drawn at outer. Parts never have a negative size.
DrawnFrame DrawDialogFrame(const Rect& outer);

// The dialog's designed outer size, frame included, at a scale.
Size DialogOuterSize(Scale scale = {});

// The designed dialog, scaled, centred on a screen, as the real one is placed.
Rect CentredDialog(const Rect& screen, Scale scale = {});

}  // namespace jostl
