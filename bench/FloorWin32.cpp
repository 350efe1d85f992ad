// The floor under Windows: the least any frozen-screen program has to do,
// written plainly with Win32. It shows a dialog-sized window first and waits
// for its paint, BitBlts the screen into a compatible bitmap, and shows a
// topmost full-screen popup that paints the bitmap, with one button at the
// first joke button's home. bench/windows_startup.py runs it beside JOSTL.exe
// and watches for that button on the picture of the dialog.
#include <windows.h>

#include "base/StartupMarks.h"
#include "joke/DialogFrame.h"
#include "joke/JumpTables.h"

namespace {

constexpr UINT WM_DIALOGPAINTED = WM_APP + 1;

HINSTANCE g_instance;
HWND g_dialog, g_cover;
HDC g_picture;  // a memory DC holding the bitmap
int g_width, g_height;

void Freeze() {
    startup_marks::Mark("dialog");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, g_width, g_height);
    g_picture = CreateCompatibleDC(screen);
    SelectObject(g_picture, bitmap);
    BitBlt(g_picture, 0, 0, g_width, g_height, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);

    g_cover = CreateWindowExW(WS_EX_TOPMOST, L"FloorCover", L"Floor", WS_POPUP | WS_CLIPCHILDREN, 0, 0, g_width,
                              g_height, nullptr, nullptr, g_instance, nullptr);
    const jostl::Rect dialog = jostl::CentredDialog({0, 0, g_width, g_height});
    const jostl::Size size{75, 25};
    const jostl::Point home = jostl::ComputeHomePositions(dialog, {size, size, size}, size).joke[jostl::ButtonA];
    CreateWindowExW(0, L"BUTTON", L"Yes!", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, home.left, home.top, size.width,
                    size.height, g_cover, nullptr, g_instance, nullptr);
    startup_marks::Mark("photograph");
    ShowWindow(g_cover, SW_SHOW);
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            // Posted: the copy is taken once this paint has reached the screen.
            if (!g_cover) PostMessageW(window, WM_DIALOGPAINTED, 0, 0);
            return 0;
        }
        case WM_DIALOGPAINTED:
            if (!g_cover) Freeze();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // every pixel comes from the picture
        case WM_PAINT: {
            startup_marks::Mark("backdrop");
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, g_picture, r.left, r.top, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = g_instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    g_instance = instance;
    g_width = GetSystemMetrics(SM_CXSCREEN);
    g_height = GetSystemMetrics(SM_CYSCREEN);
    Register(L"FloorDialog", DialogProc);
    Register(L"FloorCover", CoverProc);
    const jostl::Rect r = jostl::CentredDialog({0, 0, g_width, g_height});
    g_dialog = CreateWindowExW(0, L"FloorDialog", L"Floor", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, r.left, r.top,
                               r.width, r.height, nullptr, nullptr, instance, nullptr);
    startup_marks::Mark("dialog_made");
    ShowWindow(g_dialog, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
