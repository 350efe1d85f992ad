#include "DialogFrame.h"

#include "forms/FormDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace jostl {

namespace {

Rect Inset(const Rect& b, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return {b.left + left, b.top + top, std::max<std::int32_t>(b.width - left - right, 0),
            std::max<std::int32_t>(b.height - top - bottom, 0)};
}

}  // namespace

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

namespace {
// Whether a picture has the proportions of a rectangle, within a pixel's
// rounding at either scale.
bool Proportional(Size picture, const Rect& b) {
    const std::int64_t cross = std::int64_t{picture.width} * b.height - std::int64_t{picture.height} * b.width;
    return std::abs(cross) <= std::max<std::int64_t>(picture.width, b.width);
}
}  // namespace

bool PictureShowsDesktop(const Rect& desktop, Size picture) {
    return desktop.width > 0 && desktop.height > 0 && picture.width > 0 && picture.height > 0 &&
           Proportional(picture, desktop);
}

Rect ScreenInPicture(const Rect& screen, const Rect& desktop, Size picture) {
    if (desktop.width <= 0 || desktop.height <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    if (screen.width > 0 && screen.height > 0 && !Proportional(picture, desktop) && Proportional(picture, screen))
        return {0, 0, picture.width, picture.height};
    const double sx = double(picture.width) / desktop.width;
    const double sy = double(picture.height) / desktop.height;
    // Edges are scaled, not sizes: neighbouring screens meet without a seam.
    const auto edge = [](double v) { return std::int32_t(std::lround(v)); };
    std::int32_t left = edge((screen.left - desktop.left) * sx);
    std::int32_t top = edge((screen.top - desktop.top) * sy);
    std::int32_t right = edge((std::int64_t{screen.left} + screen.width - desktop.left) * sx);
    std::int32_t bottom = edge((std::int64_t{screen.top} + screen.height - desktop.top) * sy);
    left = std::clamp(left, 0, picture.width);
    right = std::clamp(right, 0, picture.width);
    top = std::clamp(top, 0, picture.height);
    bottom = std::clamp(bottom, 0, picture.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace jostl
