/*
 * Builds the frozen-picture windows for the monitors other than the primary. CoverOtherMonitors
 * lists the monitors, keeps the non-primary rectangles and makes one borderless, topmost,
 * non-activating popup for each. Every cover paints its own part of the shared capture and reports
 * mouse presses in desktop coordinates.
 */
#include "windows/MonitorCover.h"

#include <windowsx.h>

// The picture is held by reference, so the capture must outlive every cover made from it.
TMonitorCover::TMonitorCover(const RECT& monitor, const ScreenCapture& picture, HWND owner, Clicked clicked)
    : picture_(picture), origin_{monitor.left, monitor.top}, clicked_(std::move(clicked)) {
    // The monitor's rectangle is in desktop coordinates, so the popup lies exactly over that
    // monitor.
    CreatePlain(L"TMonitorCover", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, monitor.left, monitor.top,
                monitor.right - monitor.left, monitor.bottom - monitor.top, owner);
}

void TMonitorCover::Show() {
    // A shown cover is left where it is in the z-order rather than raised again.
    if (IsWindowVisible(hwnd_)) return;
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool TMonitorCover::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND:
            result = 1;  // every pixel comes from the picture
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            // origin_ lets the capture map this client area onto the monitor's place in the
            // desktop picture.
            picture_.Paint(ps.hdc, ps.rcPaint, origin_);
            EndPaint(hwnd_, &ps);
            result = 0;
            return true;
        }
        case WM_MOUSEACTIVATE:
            // The click is still delivered, but the window is not activated.
            result = MA_NOACTIVATE;
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            // Client coordinates plus the monitor's top-left corner give desktop coordinates; a
            // press at 10, 20 on a monitor at 1920, 0 reports 1930, 20. GET_X_LPARAM keeps the
            // sign, which matters for negative offsets.
            clicked_({origin_.x + GET_X_LPARAM(lParam), origin_.y + GET_Y_LPARAM(lParam)});
            result = 0;
            return true;
        case WM_CLOSE:  // Alt+F4 never reaches it; nothing else closes it either
            result = 0;
            return true;
    }
    return false;
}

RECT VirtualScreen() {
    // Left and top are negative when a monitor lies left of or above the primary.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<std::unique_ptr<TMonitorCover>> CoverOtherMonitors(const ScreenCapture& picture, HWND owner,
                                                               const TMonitorCover::Clicked& clicked) {
    std::vector<RECT> others;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            // A monitor whose information can't be read is skipped.
            if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
                reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
            // TRUE keeps the enumeration going over every monitor.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&others));
    std::vector<std::unique_ptr<TMonitorCover>> covers;
    // With a single monitor the list is empty.
    for (const RECT& monitor : others) covers.push_back(std::make_unique<TMonitorCover>(monitor, picture, owner, clicked));
    return covers;
}
