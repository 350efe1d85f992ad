/*
 * Process-wide helpers: the module's instance handle, a title used as the caption of error boxes,
 * error display, quitting the message loop, and minimizing the thread's windows.
 */
#include "app/Application.h"

#include "base/Win32Text.h"
#include "startup/Messages.h"

namespace Application {

namespace {
std::string g_title;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void SetTitle(std::string_view title) { g_title = title; }

const std::string& Title() { return g_title; }

void ShowError(std::string_view message) {
    const std::wstring text = Widen(jostl::WithFullStop(message));
    MessageBoxW(GetActiveWindow(), text.c_str(), Widen(g_title).c_str(), MB_OK | MB_ICONERROR);
}

void Terminate() { PostQuitMessage(0); }

void Minimize() {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM) -> BOOL {
            // Only visible, not-yet-minimized windows that have no owner; the windows they own are
            // hidden along with them.
            if (IsWindowVisible(hwnd) && !IsIconic(hwnd) && !GetWindow(hwnd, GW_OWNER)) ShowWindow(hwnd, SW_MINIMIZE);
            return TRUE;
        },
        0);
}

}  // namespace Application
