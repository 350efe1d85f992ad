#pragma once
// The thin base of every window: owns the HWND and hands each message to the
// window's handler, inside the central error handling.
#include <windows.h>

#include "base/Geometry.h"
#include "base/Scale.h"

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const { return hwnd_; }

protected:
    // A plain window of a class registered here.
    void CreatePlain(const wchar_t* className, DWORD style, DWORD exStyle, int x, int y, int width, int height,
                     HWND owner = nullptr);
    // A window of the dialog manager's class: its default button, its focus
    // kept across activation, its colour messages answered by the handler.
    void CreateDialogClass(const wchar_t* caption, DWORD style, DWORD exStyle, const RECT& bounds, HWND owner);

    // Returns true when the message was handled; `result` is then the answer.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

    HWND hwnd_ = nullptr;
    bool isDialog_ = false;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

// The density of the monitor a window is on.
jostl::Scale ScaleOf(HWND window);
// A window's outer rectangle on the screen, frame included.
jostl::Rect OuterRect(HWND window);
// Moves and sizes a window, its stacking and the active window left alone.
void SetBounds(HWND window, const jostl::Rect& bounds);
// The primary monitor, where the dialogs open.
jostl::Rect PrimaryScreen();

// Runs a control's messages through `proc` first (comctl32 subclassing).
using ControlHook = bool (*)(void* owner, HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void HookControl(HWND control, void* owner, ControlHook hook);
