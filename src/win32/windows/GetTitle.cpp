/*
 * Gives the title dialog a modal run of its own. ShowModal places it, disables the owner and pumps
 * messages until the OK handler sets closed_. bOKClick passes the result to the editor before the
 * loop ends. The owner is enabled again before the dialog hides, so activation can go back to it.
 */
#include "windows/GetTitle.h"

#include "base/Win32Text.h"

namespace title = jostl::title;

// Its designed client area, scaled; the editor places it when it opens.
void TTitleForm::Create(jostl::ConfigEditor& editor, HWND owner) {
    editor_ = &editor;
    CreateForm(owner);
}

jostl::Size TTitleForm::OuterSize() {
    // OuterRect includes the frame, which is the size the editor centres; for example, 351 x 99
    // centred on 1024 x 768 puts the dialog at 336, 334.
    const jostl::Rect outer = OuterRect(hwnd_);
    return {outer.width, outer.height};
}

jostl::Rect TTitleForm::ScreenBounds() const { return PrimaryScreen(); }

std::string TTitleForm::Text() const { return WindowText(Control(title::eGetTitle)); }

void TTitleForm::SetText(std::string_view text) { SetWindowTextUtf8(Control(title::eGetTitle), text); }

void TTitleForm::ShowModal(jostl::Point outer) {
    // Only moved here: the size stays the one Create gave it.
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    // A disabled owner ignores clicks and keys while this loop runs.
    if (owner) EnableWindow(owner, FALSE);
    // Reset on each opening, since the last OK left it true.
    closed_ = false;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // The title edit takes the focus through the dialog manager.
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(title::eGetTitle)), TRUE);
    MSG msg;
    bool quit = false;
    while (!closed_) {
        // GetMessageW returns 0 on WM_QUIT and -1 on an error; either one ends the loop.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        if (IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Enabling the owner before hiding gives Windows a window to activate other than another
    // application's.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    // The quit this loop consumed is posted again, with its exit code.
    if (quit) PostQuitMessage(int(msg.wParam));  // for the main loop
}

bool TTitleForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            // Escape (IDCANCEL) does not close it: OK is the only way out.
            if (HIWORD(wParam) == BN_CLICKED && ControlOf(reinterpret_cast<HWND>(lParam)) == title::bOK) {
                bOKClick();
                closed_ = true;  // the OK result
            }
            return true;
        case WM_CLOSE:
            // Closing by the frame or by Alt+F4 is swallowed.
            return true;
    }
    return FormWindow::OnMessage(message, wParam, lParam, result);
}
