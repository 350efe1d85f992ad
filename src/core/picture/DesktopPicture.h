#pragma once
// A photograph of a desktop of one or more screens: where each screen's part
// stands in it, which screen is which output, and how the outputs' own copies
// are stitched into one picture. The arithmetic only; the pixels are the
// front end's.
#include <cstdint>
#include <vector>

#include "base/Geometry.h"

namespace jostl {

// The rectangle of one screen in a photograph of the desktop: the photograph
// may cover several screens (desktop is their union) and be taken in device
// pixels (scaled against the screens' logical coordinates). A photograph in
// the proportions of the screen alone, where the desktop's differ, is taken
// to show just that screen (some portals photograph one output). Empty when
// the screen lies outside the photograph.
Rect ScreenInPicture(const Rect& screen, const Rect& desktop, Size picture);

// Whether a photograph shows the whole desktop (its union of screens), so that
// every screen's part can be cut from it; otherwise it shows one screen only.
bool PictureShowsDesktop(const Rect& desktop, Size picture);

// Which of `places` is the place `wanted`, as two views of the same desktop
// tell screens apart (Qt's screens and the compositor's outputs): the one
// equal to it, else the first that holds its centre. -1 where none does, or
// `wanted` is empty.
int MatchingPlace(const Rect& wanted, const std::vector<Rect>& places);

// One output's copy: where the output stands in the desktop's logical
// coordinates, and the copy's size in its device pixels.
struct OutputCopy {
    Rect logical;
    Size copy;
};

// The outputs' copies as one picture of the desktop at the finest output's
// scale. A copy goes in pixel for pixel where its place has its size, and is
// drawn to fit its place otherwise (an output of a coarser scale).
struct Stitching {
    Size picture;              // empty: the copies make no picture
    std::vector<Rect> places;  // each copy's place, in the outputs' order
    bool gaps = false;         // part of the picture is no output's (black)
};
Stitching StitchOutputs(const std::vector<OutputCopy>& outputs);

}  // namespace jostl
