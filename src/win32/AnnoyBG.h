#pragma once
#include <array>

#include "Forms.h"
#include "JokeScreen.h"
#include "JokeSettings.h"
#include "JumpTables.h"
#include "ScreenCapture.h"
#include "Window.h"

// The full-screen backdrop: paints the frozen desktop and carries the live
// lines and buttons over the picture of the dialog.
class TBackgroundForm : public Window {
public:
    TBackgroundForm(jostl::JokeSettings& settings, Forms& forms);
    ~TBackgroundForm() override;
    void FormCreate();

    // Asked by every paint of the dialog window; runs once that paint is shown.
    void PostShowBackdrop();

    // Enter and the accelerator keys, from the event loop before translation.
    bool PreTranslate(const MSG& msg);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void ShowBackdrop();
    void TakeDesktop();
    void ComputeHomePositions();
    void FillJumpTables();
    void SetUpLines();
    void FormPaint();
    void FirstPaintSetup();
    void FormMouseDown(int x, int y);
    void Jump(jostl::JokeButton button);
    void ButtonAMouseMove() { Jump(jostl::ButtonA); }
    void ButtonBMouseMove() { Jump(jostl::ButtonB); }
    void ButtonCMouseMove() { Jump(jostl::ButtonC); }
    void ButtonAClick();
    void ButtonBClick();
    void ButtonCClick();
    void ExitButtonClick();
    void Click(jostl::ScreenButton button);
    HWND JokeButtonAt(int button) const;
    jostl::Size SizeOf(HWND control) const;
    static bool ButtonHook(void* self, HWND button, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    jostl::JokeSettings& settings_;
    Forms& forms_;
    DesktopImage desktopImage_;
    bool desktopTaken_ = false;
    bool firstPaintPending_ = false;
    jostl::Rect dialog_;
    jostl::HomePlaces home_;
    jostl::JumpTables jumpTables_{};
    std::array<jostl::JumpCursor, jostl::kJokeButtons> jumpIndex_;
    std::array<HFONT, jostl::kLineCount> lineFonts_{};
};
