/*
 * Maps screens given in logical desktop coordinates onto a photograph or stitched picture of the
 * desktop. A proportion test decides whether a picture covers the whole desktop or a single
 * screen. ScreenInPicture then scales a screen's edges into the picture through ScaledPlace.
 * StitchOutputs uses the same helper to place each output's copy in a picture sized at the finest
 * output's scale. MatchingPlace pairs a rectangle with one from another list, first by equality,
 * then by centre.
 */
#include "DesktopPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace jostl {

namespace {

// Whether a picture has the proportions of a rectangle, within a pixel's
// rounding at either scale.
bool Proportional(Size picture, const Rect& b) {
    // Cross-multiplying in 64 bits compares the two ratios without division. E.g. 1920×1080
    // against 1280×720 gives 0, and 1921×1080 gives 720, still within the tolerance of 1921.
    const std::int64_t cross = std::int64_t{picture.width} * b.height - std::int64_t{picture.height} * b.width;
    return std::abs(cross) <= std::max<std::int64_t>(picture.width, b.width);
}

// A screen's place in a picture of the desktop at sx × sy picture pixels to a
// logical one, inside the picture. The edges are scaled, not the sizes:
// neighbouring screens meet without a seam or an overlap (at 1.5, 1001 pixels
// from 0 end at 1502, and the next screen starts there).
Rect ScaledPlace(const Rect& screen, const Rect& desktop, double sx, double sy, Size picture) {
    // Rounds a scaled edge to the nearest pixel and clamps it into 0 .. most, so a screen partly
    // outside the picture is cut at the picture's border.
    const auto edge = [](double v, std::int32_t most) {
        return std::int32_t(std::clamp<long long>(std::llround(v), 0, most));
    };
    // Offsets from the desktop's origin are kept in 64 bits, since subtracting a negative desktop
    // left can exceed int32.
    const std::int64_t left = std::int64_t{screen.left} - desktop.left, top = std::int64_t{screen.top} - desktop.top;
    const std::int32_t l = edge(double(left) * sx, picture.width), r = edge(double(left + screen.width) * sx, picture.width);
    const std::int32_t t = edge(double(top) * sy, picture.height), b = edge(double(top + screen.height) * sy, picture.height);
    // A screen wholly outside the picture, or one that rounds to zero width or height, yields the
    // empty rectangle.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

bool Empty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

}  // namespace

bool PictureShowsDesktop(const Rect& desktop, Size picture) {
    return !Empty(desktop) && picture.width > 0 && picture.height > 0 && Proportional(picture, desktop);
}

Rect ScreenInPicture(const Rect& screen, const Rect& desktop, Size picture) {
    if (Empty(desktop) || picture.width <= 0 || picture.height <= 0) return {};
    // A single-screen photograph: the picture fits this screen's proportions but not the
    // desktop's, so all of it is this screen.
    if (!Empty(screen) && !Proportional(picture, desktop) && Proportional(picture, screen))
        return {0, 0, picture.width, picture.height};
    // Each axis gets its own scale; e.g. a 3840-wide picture of a 1920-wide desktop doubles every
    // x edge.
    return ScaledPlace(screen, desktop, double(picture.width) / desktop.width, double(picture.height) / desktop.height,
                       picture);
}

int MatchingPlace(const Rect& wanted, const std::vector<Rect>& places) {
    if (Empty(wanted)) return -1;
    // An exact match wins over any centre match, even one earlier in the list.
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i] == wanted) return int(i);
    // The centre is rounded toward the top-left; e.g. left 0 and width 1920 give x 959, the left
    // of the two middle pixels.
    const std::int64_t x = wanted.left + std::int64_t{wanted.width - 1} / 2;
    const std::int64_t y = wanted.top + std::int64_t{wanted.height - 1} / 2;
    for (size_t i = 0; i < places.size(); ++i) {
        const Rect& p = places[i];
        // The test is half-open: right and bottom edges belong to the next place, so a centre on a
        // shared border matches only one place.
        if (x >= p.left && x < std::int64_t{p.left} + p.width && y >= p.top && y < std::int64_t{p.top} + p.height)
            return int(i);
    }
    return -1;
}

Stitching StitchOutputs(const std::vector<OutputCopy>& outputs) {
    if (outputs.empty()) return {};
    // Bounds start at the int32 extremes so the first output sets them, and they stay in 64 bits
    // because right and bottom can pass int32.
    std::int64_t left = std::numeric_limits<std::int32_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int32_t>::min(), bottom = right;
    double scale = 0;
    for (const OutputCopy& o : outputs) {
        // A single empty output or copy voids the whole stitching.
        if (Empty(o.logical) || o.copy.width <= 0 || o.copy.height <= 0) return {};
        left = std::min<std::int64_t>(left, o.logical.left);
        top = std::min<std::int64_t>(top, o.logical.top);
        right = std::max(right, std::int64_t{o.logical.left} + o.logical.width);
        bottom = std::max(bottom, std::int64_t{o.logical.top} + o.logical.height);
        // The finest scale wins: outputs at scales 1 and 2 give a picture at 2, and the coarser
        // copy is drawn enlarged into its place.
        scale = std::max(scale, double(o.copy.width) / o.logical.width);
    }
    const double width = std::round(double(right - left) * scale), height = std::round(double(bottom - top) * scale);
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    // The stitching is refused when the union or the scaled picture overflows int32, or when the
    // picture rounds below one pixel.
    if (right - left > kMost || bottom - top > kMost || width < 1 || height < 1 || width > kMost || height > kMost)
        return {};
    const Rect desktop{std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
    Stitching s;
    s.picture = {std::int32_t(width), std::int32_t(height)};
    std::int64_t covered = 0;
    for (const OutputCopy& o : outputs) {
        // Places use the same edge scaling as ScreenInPicture, so adjacent outputs meet without
        // seams.
        s.places.push_back(ScaledPlace(o.logical, desktop, width / desktop.width, height / desktop.height, s.picture));
        covered += std::int64_t{s.places.back().width} * s.places.back().height;
    }
    // Gaps are judged by area. E.g. 1920×1080 beside 1280×1024 at scale 1 make a 3200×1080 picture
    // that the copies leave 71680 pixels short, so gaps is set.
    s.gaps = covered != std::int64_t{s.picture.width} * s.picture.height;
    return s;
}

}  // namespace jostl
