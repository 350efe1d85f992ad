/*
 * Routes every message of a window object to its OnMessage through Dispatch, which runs it inside
 * Application::Guarded, so an exception becomes an error box and the message counts as unhandled.
 * Dialog-class windows find their object in DWLP_USER, stored only after CreateWindowExW returns,
 * so messages sent during their creation never reach OnMessage. Plain windows receive the object
 * as the creation parameter and store it in GWLP_USERDATA at WM_NCCREATE. Control hooks use
 * comctl32 subclassing, with the hook function as the subclass id and its owner as the reference
 * data.
 */
#include "forms/Window.h"

#include <commctrl.h>

#include "app/Application.h"
#include "app/Resources.h"

namespace {
// The icon at the size the system asks for (the small one is drawn for 16 px).
HICON ProgramIcon(int sizeMetric) {
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(
        LoadImageW(Application::Instance(), MAKEINTRESOURCEW(JOSTL_ICON), IMAGE_ICON, size, size, LR_SHARED));
}
}  // namespace

Window::~Window() {
    if (hwnd_) {
        // Clearing the slot first leaves the procedures no object for the messages DestroyWindow
        // sends, so no handler of a partly destroyed object runs.
        SetWindowLongPtrW(hwnd_, isDialog_ ? DWLP_USER : GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void Window::CreateDialogClass(const wchar_t* caption, DWORD style, DWORD exStyle, const RECT& r, HWND owner) {
    isDialog_ = true;
    hwnd_ = CreateWindowExW(exStyle, WC_DIALOG, caption, style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                            nullptr, Application::Instance(), nullptr);
    // From here on the dialog manager hands its messages to DialogProc.
    SetWindowLongPtrW(hwnd_, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    // DWLP_USER is set before the procedure, so DialogProc finds the object from its first call.
    SetWindowLongPtrW(hwnd_, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(DialogProc));
    // The program's icon in the task bar and Alt+Tab (the dialog class has none).
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXICON)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXSMICON)));
}

void Window::CreatePlain(const wchar_t* className, DWORD style, DWORD exStyle, int x, int y, int width, int height,
                         HWND owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Each class name is registered once; later windows of that name reuse the first registration,
    // its icons and background included.
    if (!GetClassInfoExW(Application::Instance(), className, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = Application::Instance();
        wc.hIcon = ProgramIcon(SM_CXICON);
        wc.hIconSm = ProgramIcon(SM_CXSMICON);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
    }
    // The object travels as lpCreateParams; hwnd_ is set by WindowProc at WM_NCCREATE, not from
    // this call's result.
    CreateWindowExW(exStyle, className, L"", style, x, y, width, height, owner, nullptr, Application::Instance(), this);
}

bool Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    bool handled = false;
    // An exception leaves handled false, so the message then gets the default processing.
    Application::Guarded([&] { handled = OnMessage(message, wParam, lParam, result); });
    return handled;
}

INT_PTR CALLBACK Window::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    LRESULT result = 0;
    if (!self->Dispatch(message, wParam, lParam, result)) return FALSE;
    // Colour messages answer with their brush; the rest through DWLP_MSGRESULT.
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            // For these messages a dialog procedure returns the brush itself, which the handler
            // left in result.
            return static_cast<INT_PTR>(result);
        default:
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
            return TRUE;
    }
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no object and go straight to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->Dispatch(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

jostl::Scale ScaleOf(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    // GetDpiForWindow gives 0 when it fails; that reads as the designed density.
    return {dpi ? std::int32_t(dpi) : jostl::kDesignedDpi};
}

jostl::Rect OuterRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void SetBounds(HWND window, const jostl::Rect& r) {
    SetWindowPos(window, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

jostl::Rect PrimaryScreen() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

namespace {

LRESULT CALLBACK HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR owner) {
    LRESULT result = 0;
    bool handled = false;
    Application::Guarded(
        [&] { handled = reinterpret_cast<ControlHook>(id)(reinterpret_cast<void*>(owner), hwnd, message, wParam, lParam, result); });
    // The hook still sees WM_NCDESTROY; the subclass is removed after it, and the default
    // processing still runs unless the hook handled the message.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, HookProc, id);
    return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void HookControl(HWND control, void* owner, ControlHook hook) {
    // The hook doubles as the subclass id, so hooking a control twice with the same function only
    // replaces the owner.
    SetWindowSubclass(control, HookProc, reinterpret_cast<UINT_PTR>(hook), reinterpret_cast<DWORD_PTR>(owner));
}
