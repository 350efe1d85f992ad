#include "GetTitle.h"

#include "ConfigUnit.h"
#include "Design.h"
#include "Resources.h"
#include "Win32Text.h"

TTitleForm::TTitleForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {
    CreateFromTemplate(IDD_TITLE, forms_.ConfigForm ? forms_.ConfigForm->Handle() : nullptr);
    const Design design = ReadDesign(IDD_TITLE);
    // The designed client area, centred on the screen.
    RECT r{0, 0, Scaled(hwnd_, design.window.cx), Scaled(hwnd_, design.window.cy)};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), GetDpiForWindow(hwnd_));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceAsDesigned(hwnd_, design);
}

void TTitleForm::FormCreate() {
    // Filled once: a second opening shows the text last confirmed.
    SetWindowTextUtf8(Item(IDC_EGETTITLE), settings_.Title);
}

void TTitleForm::ShowModal() {
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    if (owner) EnableWindow(owner, FALSE);
    closed_ = false;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_EGETTITLE)), TRUE);
    MSG msg;
    bool quit = false;
    while (!closed_) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        if (IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    if (quit) PostQuitMessage(int(msg.wParam));  // for the main loop
}

void TTitleForm::bOKClick() {
    const std::string text = WindowText(Item(IDC_EGETTITLE));
    jostl::Store(settings_.Title, text);
    if (forms_.ConfigForm) forms_.ConfigForm->SetCaption(text);
    closed_ = true;  // the OK result
}

bool TTitleForm::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_INITDIALOG:
            result = TRUE;
            return true;
        case WM_COMMAND:
            // Escape (IDCANCEL) does not close it: OK is the only way out.
            if (LOWORD(wParam) == IDC_BOK && HIWORD(wParam) == BN_CLICKED) bOKClick();
            return true;
        case WM_CLOSE:
            return true;
    }
    return false;
}
