#pragma once
// The frozen picture: the primary screen copied from the desktop's device
// context, kept for the whole run and painted back unchanged.
#include <windows.h>

class DesktopImage {
public:
    DesktopImage() = default;
    DesktopImage(const DesktopImage&) = delete;
    DesktopImage& operator=(const DesktopImage&) = delete;
    ~DesktopImage();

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
