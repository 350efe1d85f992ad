/*
 * Works out the rectangles of a dialog frame drawn onto a photograph by insetting the outer
 * rectangle by the frame constants, and the designed dialog's scaled outer size and its centred
 * place.
 */
#include "DialogFrame.h"

#include "forms/FormDesign.h"

#include <algorithm>

namespace jostl {

namespace {

Rect Inset(const Rect& b, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return {b.left + left, b.top + top, std::max<std::int32_t>(b.width - left - right, 0),
            std::max<std::int32_t>(b.height - top - bottom, 0)};
}

}  // namespace

// For outer (0, 0, 300, 200): inner is (2, 2, 296, 196), face (4, 4, 292, 192), caption (4, 4,
// 292, 18), title (8, 4, 288, 18), client (4, 23, 292, 173).
DrawnFrame DrawDialogFrame(const Rect& outer) {
    DrawnFrame f;
    f.outer = outer;
    f.inner = Inset(outer, kFrameEdge, kFrameEdge, kFrameEdge, kFrameEdge);
    const Rect face = Inset(outer, kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    f.caption = {face.left, face.top, face.width, std::min(kCaptionHeight, face.height)};
    f.title = Inset(f.caption, std::min(kTitleIndent, f.caption.width), 0, 0, 0);
    const std::int32_t below = std::min(kCaptionHeight + kCaptionGap, face.height);
    f.client = Inset(face, 0, below, 0, 0);
    return f;
}

Size DialogOuterSize(Scale scale) { return scale(DesignOf(Form::Dialog).size); }

Rect CentredDialog(const Rect& screen, Scale scale) { return CentredOn(screen, DialogOuterSize(scale)); }

}  // namespace jostl
