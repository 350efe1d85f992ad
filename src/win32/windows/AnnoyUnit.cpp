#include "windows/AnnoyUnit.h"

#include <dwmapi.h>

#include "base/Win32Text.h"
#include "joke/DialogFrame.h"

namespace {
constexpr UINT WM_DIALOGPAINTED = WM_APP + 1;
constexpr UINT_PTR kFitPatienceTimer = 1;
}

void TAnnoyForm::Create(jostl::JokeScreen& joke) {
    joke_ = &joke;
    // A sizeable frame with a caption bar and no system menu: no border icons.
    // Made where it stands at 100 %, then sized for that monitor's density.
    const jostl::Rect screen = PrimaryScreen();
    const jostl::Rect r = jostl::CentredDialog(screen);
    CreatePlain(Widen(jostl::DesignOf(jostl::Form::Dialog).className).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, r.left, r.top, r.width, r.height);
    SetBounds(hwnd_, jostl::CentredDialog(screen, LayoutScale()));
    // Shown at once, not faded in: the photograph must find it whole.
    const BOOL noTransitions = TRUE;
    DwmSetWindowAttribute(hwnd_, DWMWA_TRANSITIONS_FORCEDISABLED, &noTransitions, sizeof noTransitions);
}

void TAnnoyForm::FormCreate() {
    joke_->DialogCreate();
    ShowWindow(hwnd_, SW_SHOW);
}

void TAnnoyForm::SetCaption(std::string_view title) { SetWindowTextUtf8(hwnd_, title); }

jostl::Rect TAnnoyForm::OuterBounds() const { return OuterRect(hwnd_); }

void TAnnoyForm::HideDialog() { ShowWindow(hwnd_, SW_HIDE); }

jostl::Scale TAnnoyForm::LayoutScale() const { return ScaleOf(hwnd_); }

// Windows sizes the frame itself: the outer size is the asked one at once,
// and these run only if something else resized the dialog.
void TAnnoyForm::FitOuterSize(jostl::Size outer) {
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.width, outer.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TAnnoyForm::StartFitPatience(int milliseconds) { SetTimer(hwnd_, kFitPatienceTimer, UINT(milliseconds), nullptr); }

void TAnnoyForm::Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }

bool TAnnoyForm::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            EndPaint(hwnd_, &ps);
            FormPaint();
            result = 0;
            return true;
        }
        case WM_DIALOGPAINTED:
            joke_->DialogPainted();
            return true;
        case WM_SIZE:
            if (joke_) joke_->DialogResized();
            return false;
        case WM_TIMER:
            if (wParam != kFitPatienceTimer) return false;
            KillTimer(hwnd_, kFitPatienceTimer);
            joke_->FitPatienceOver();
            result = 0;
            return true;
        case WM_CLOSE:  // no close box, and Alt+F4 does not close it either
            result = 0;
            return true;
    }
    return false;
}

// Posted: the photograph is taken once this paint has reached the screen.
void TAnnoyForm::FormPaint() { PostMessageW(hwnd_, WM_DIALOGPAINTED, 0, 0); }
