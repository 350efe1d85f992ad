/*
 * Builds the title dialog from its template, sizes it so its client area is the designed size
 * scaled to the window's DPI, and places its controls as designed. ShowModal later moves it,
 * disables its owner and pumps messages itself until the OK button sets closed_. OnMessage
 * swallows WM_CLOSE, so the OK button is the only way out.
 */
#include "GetTitle.h"

#include "Design.h"
#include "Resources.h"
#include "Win32Text.h"

void TTitleForm::Create(jostl::ConfigEditor& editor, HWND owner) {
    editor_ = &editor;
    CreateFromTemplate(IDD_TITLE, owner);
    const Design design = ReadDesign(IDD_TITLE);
    // The designed client area, scaled; the editor places it when it opens.
    const jostl::Scale scale = ScaleOf(hwnd_);
    // The scaled client area; AdjustWindowRectExForDpi widens it by the frame and caption at the
    // window's DPI to give the outer size.
    RECT r{0, 0, scale(design.window.cx), scale(design.window.cy)};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), GetDpiForWindow(hwnd_));
    // Only the size changes here; ShowModal sets the position.
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceAsDesigned(hwnd_, design, scale);
}

jostl::Size TTitleForm::OuterSize() {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

jostl::Rect TTitleForm::ScreenBounds() const {
    // The primary screen only, with its origin at 0, 0.
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

std::string TTitleForm::Text() const { return WindowText(Item(IDC_EGETTITLE)); }

void TTitleForm::SetText(std::string_view text) { SetWindowTextUtf8(Item(IDC_EGETTITLE), text); }

void TTitleForm::ShowModal(jostl::Point outer) {
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    if (owner) EnableWindow(owner, FALSE);
    closed_ = false;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // With lParam TRUE, wParam is the control's handle, so focus goes to the title edit as the
    // dialog manager would move it.
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_EGETTITLE)), TRUE);
    MSG msg;
    bool quit = false;
    while (!closed_) {
        // A WM_QUIT (or an error) ends the wait as well; the quit is posted again after cleanup.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        // Gives Tab and Enter their dialog meaning inside this window.
        if (IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled again before this window hides, so activation can go back to it and not
    // to another program's window.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    if (quit) PostQuitMessage(int(msg.wParam));  // for the main loop
}

bool TTitleForm::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_INITDIALOG:
            // TRUE lets the system set the default focus.
            result = TRUE;
            return true;
        case WM_COMMAND:
            // Escape (IDCANCEL) does not close it: OK is the only way out.
            if (LOWORD(wParam) == IDC_BOK && HIWORD(wParam) == BN_CLICKED) {
                bOKClick();
                closed_ = true;  // the OK result
            }
            return true;
        case WM_CLOSE:
            return true;
    }
    return false;
}
