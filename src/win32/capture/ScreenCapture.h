#pragma once
// The frozen picture, taken the one way Windows offers every program: a
// rectangle of the desktop copied from its device context, kept for the whole
// run and painted back unchanged.
#include <windows.h>

class ScreenCapture {
public:
    ScreenCapture() = default;
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;
    ~ScreenCapture();

    // Copies that rectangle of the desktop (screen coordinates: the primary
    // monitor's top left is 0, 0), layered windows included.
    void Capture(const RECT& area);
    // Paints the part of the picture inside `area` of a window whose client
    // area starts at `origin` on the desktop; what lies outside the picture
    // gets the button-face colour.
    void Paint(HDC dc, const RECT& area, POINT origin) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    RECT area_{};
};
