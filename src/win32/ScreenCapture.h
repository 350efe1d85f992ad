#pragma once
// The frozen picture, taken the one way Windows offers every program: the
// primary screen copied from the desktop's device context, kept for the whole
// run and painted back unchanged.
#include <windows.h>

class ScreenCapture {
public:
    ScreenCapture() = default;
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;
    ~ScreenCapture();

    // Copies the screen rectangle (0, 0, width, height), layered windows included.
    void Capture(int width, int height);
    // Paints the part of the picture inside `area` at the same place; what lies
    // outside the picture gets the button-face colour.
    void Paint(HDC dc, const RECT& area) const;

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
