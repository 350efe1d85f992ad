#pragma once
// Pictures in the X server: the pixel formats Qt's images match, putting an
// image into a drawable, and a window's background picture.
#include <xcb/xcb.h>

#include <cstdint>

class QImage;
class QWidget;

// Makes `picture` (device pixels, as the window paints it) the background of
// the X window of `window`, before it is shown: the server then fills the
// window with it the moment it maps, where it would otherwise show a black
// or stale frame until the program's first paint arrives. False where the
// window is not an X window of a depth the picture fits.
bool SetBackgroundPicture(const QWidget& window, const QImage& picture);

// True when a 32-bit pixel of this depth and visual reads as Qt's 0xAARRGGBB in memory.
bool IsRgb32(xcb_connection_t* c, xcb_window_t root, std::uint8_t depth, xcb_visualid_t visual);

// The visual of a root window.
xcb_visualid_t RootVisual(xcb_connection_t* c, xcb_window_t root);

// A 32-bit image into a drawable at (x, y), in bands that fit one request each.
void PutImage(xcb_connection_t* c, xcb_drawable_t target, std::uint8_t depth, const QImage& image, int x, int y);
