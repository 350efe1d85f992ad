#pragma once
#include <array>
#include <memory>
#include <vector>

#include "capture/ScreenCapture.h"
#include "forms/FormWindow.h"
#include "forms/Views.h"
#include "joke/JokeScreen.h"
#include "windows/MonitorCover.h"

// The full-screen backdrop: paints the frozen desktop and carries the live
// lines and buttons over the picture of the dialog.
class TBackgroundForm : public FormWindow, public jostl::BackdropView {
public:
    TBackgroundForm() : FormWindow(jostl::Form::Backdrop) {}
    ~TBackgroundForm() override;
    // Made hidden, its controls at their designed places, driven by `joke`,
    // painting the picture `desktopImage` takes.
    void Create(jostl::JokeScreen& joke, ScreenCapture& desktopImage);
    void FormCreate() { joke_->BackdropCreate(); }

    // Enter and the accelerator keys, from the event loop before translation.
    bool PreTranslate(const MSG& msg);

    void SetCaption(std::string_view title) override;
    jostl::Size ScreenSize() const override;
    jostl::Size ButtonSize(jostl::ControlId button) const override;
    void TakePhotograph(bool coverOtherMonitors) override;
    void PaintPicture() override;
    void ShowBackdrop() override;
    bool BackdropShown() const override;
    void HideBackdrop() override;
    void PlaceButton(jostl::ControlId button, jostl::Point place) override;
    void SetButtonCaption(jostl::ControlId button, std::string_view caption) override;
    void ShowButton(jostl::ControlId button, bool shown) override;
    void MakeExitDefault() override;
    void SetLineFace(int line, std::string_view face) override;
    void SetLineStyle(int line, jostl::FontStyleSet style) override;
    void SetLinePoints(int line, std::int32_t points) override;
    void SetLineText(int line, std::string_view text) override;
    std::int32_t LineHeight(int line) const override;
    void PlaceLine(int line, const jostl::Rect& bounds) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FormPaint();
    void FormMouseDown(int x, int y) { joke_->MouseDown(x, y); }
    void ButtonMouseMove(jostl::ControlId button) { joke_->ButtonMouseMove(button); }
    void ButtonClick(jostl::ControlId button) { joke_->ButtonClick(button); }
    HWND Line(int line) const { return Control(jostl::backdrop::Label(line)); }
    void ApplyLineFont(int line);
    static bool ButtonHook(void* self, HWND button, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    jostl::JokeScreen* joke_ = nullptr;
    ScreenCapture* desktopImage_ = nullptr;
    // The paint under way: PaintPicture draws into it.
    const PAINTSTRUCT* painting_ = nullptr;
    std::array<LOGFONTW, jostl::kLineCount> lineLooks_{};
    std::array<HFONT, jostl::kLineCount> lineFonts_{};
    std::vector<std::unique_ptr<TMonitorCover>> covers_;  // the other monitors' pictures
};
