#include "capture/ScreenCapture.h"

#include <dwmapi.h>

ScreenCapture::~ScreenCapture() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

void ScreenCapture::Capture(const RECT& area) {
    area_ = area;
    const int width = area.right > area.left ? area.right - area.left : 0;
    const int height = area.bottom > area.top ? area.bottom - area.top : 0;
    area_.right = area.left + width;
    area_.bottom = area.top + height;
    // The compositor shows what was drawn only at its next frame: wait for it,
    // so the dialog just painted is in the picture.
    GdiFlush();
    BOOL composed = FALSE;
    if (SUCCEEDED(DwmIsCompositionEnabled(&composed)) && composed) DwmFlush();

    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(screen);
    if (bitmap_ && dc_) {
        previous_ = SelectObject(dc_, bitmap_);
        BitBlt(dc_, 0, 0, width, height, screen, area_.left, area_.top, SRCCOPY | CAPTUREBLT);
    }
    ReleaseDC(nullptr, screen);
}

void ScreenCapture::Paint(HDC dc, const RECT& area, POINT origin) const {
    // The picture in the window's client coordinates; none where the copy failed.
    RECT picture{};
    if (dc_ && bitmap_) {
        picture = {area_.left - origin.x, area_.top - origin.y, area_.right - origin.x, area_.bottom - origin.y};
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_, area.left - picture.left,
               area.top - picture.top, SRCCOPY);
    }
    // Beyond the picture (a screen that grew since): the window's colour.
    HRGN bare = CreateRectRgnIndirect(&area);
    HRGN covered = CreateRectRgnIndirect(&picture);
    CombineRgn(bare, bare, covered, RGN_DIFF);
    FillRgn(dc, bare, GetSysColorBrush(COLOR_BTNFACE));
    DeleteObject(covered);
    DeleteObject(bare);
}
