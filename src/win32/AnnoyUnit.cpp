#include "AnnoyUnit.h"

#include <dwmapi.h>

#include "AnnoyBG.h"
#include "Application.h"
#include "Win32Text.h"

TAnnoyForm::TAnnoyForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {
    // A sizeable frame with a caption bar and no system menu: no border icons.
    // Centred on the primary screen in its designed outer size.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    CreatePlain(L"TAnnoyForm", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, x, y, kWidth, kHeight);
    // Shown at once, not faded in: the photograph must find it whole.
    const BOOL noTransitions = TRUE;
    DwmSetWindowAttribute(hwnd_, DWMWA_TRANSITIONS_FORCEDISABLED, &noTransitions, sizeof noTransitions);
}

void TAnnoyForm::FormCreate() {
    SetWindowTextUtf8(hwnd_, settings_.Title);
    ShowWindow(hwnd_, SW_SHOW);
}

bool TAnnoyForm::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            EndPaint(hwnd_, &ps);
            FormPaint();
            result = 0;
            return true;
        }
        case WM_CLOSE:  // no close box, and Alt+F4 does not close it either
            result = 0;
            return true;
    }
    return false;
}

void TAnnoyForm::FormPaint() {
    // Posted: the backdrop photographs the dialog once this paint has reached the screen.
    if (TBackgroundForm* backdrop = forms_.BackgroundForm) backdrop->PostShowBackdrop();
}
