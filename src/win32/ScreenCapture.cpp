#include "ScreenCapture.h"

#include <dwmapi.h>

ScreenCapture::~ScreenCapture() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

void ScreenCapture::Capture(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    // The compositor shows what was drawn only at its next frame: wait for it,
    // so the dialog just painted is in the picture.
    GdiFlush();
    BOOL composed = FALSE;
    if (SUCCEEDED(DwmIsCompositionEnabled(&composed)) && composed) DwmFlush();

    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(screen);
    if (bitmap_ && dc_) {
        previous_ = SelectObject(dc_, bitmap_);
        BitBlt(dc_, 0, 0, width_, height_, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    }
    ReleaseDC(nullptr, screen);
}

void ScreenCapture::Paint(HDC dc, const RECT& area) const {
    if (dc_ && bitmap_)
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_, area.left, area.top, SRCCOPY);
    // Beyond the picture (a screen that grew since): the window's colour.
    const RECT picture{0, 0, (dc_ && bitmap_) ? width_ : 0, (dc_ && bitmap_) ? height_ : 0};
    HRGN bare = CreateRectRgnIndirect(&area);
    HRGN covered = CreateRectRgnIndirect(&picture);
    CombineRgn(bare, bare, covered, RGN_DIFF);
    FillRgn(dc, bare, GetSysColorBrush(COLOR_BTNFACE));
    DeleteObject(covered);
    DeleteObject(bare);
}
