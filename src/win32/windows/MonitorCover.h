#pragma once
// The frozen pictures of the monitors other than the backdrop's. They carry
// no controls and never take the keyboard; a click on one is a click outside
// the dialog. Owned by the backdrop, they stay above it and off the task bar;
// the backdrop hides and shows them as it is minimised and restored.
#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

#include "capture/ScreenCapture.h"
#include "forms/Window.h"

class TMonitorCover : public Window {
public:
    // A press of any mouse button, at this place of the desktop.
    using Clicked = std::function<void(POINT screen)>;

    TMonitorCover(const RECT& monitor, const ScreenCapture& picture, HWND owner, Clicked clicked);
    // Shows it over everything, without taking the activation; no effect when it is shown.
    void Show();
    void Hide() { ShowWindow(hwnd_, SW_HIDE); }

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    const ScreenCapture& picture_;
    POINT origin_;
    Clicked clicked_;
};

// The desktop rectangle every monitor together spans.
RECT VirtualScreen();

// A cover for each monitor but the primary one, which the backdrop covers.
std::vector<std::unique_ptr<TMonitorCover>> CoverOtherMonitors(const ScreenCapture& picture, HWND owner,
                                                               const TMonitorCover::Clicked& clicked);
