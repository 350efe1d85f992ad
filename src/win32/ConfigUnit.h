#pragma once
#include <array>
#include <string_view>

#include "editor/ConfigEditor.h"
#include "forms/Views.h"
#include "Window.h"

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public Window, public jostl::ConfigView {
public:
    ~TConfigForm() override;
    // Made hidden, its controls at their designed places, driven by `editor`.
    void Create(jostl::ConfigEditor& editor);
    void FormCreate() { editor_->FormCreate(); }

    // Shown by the backdrop's first paint in the configuration way.
    void Show();

    // Shift+Enter in the line edits, then the dialog keys (Tab, Enter, Escape).
    bool PreTranslate(MSG& msg);

    void SetCaption(std::string_view caption) override;
    std::int32_t WindowWidth() const override;
    void PlaceWindow(const jostl::Rect& bounds) override;
    jostl::Scale LayoutScale() const override;
    void Place(jostl::ControlId control, const jostl::Rect& bounds) override;
    std::string Text(jostl::ControlId control) const override;
    void SetText(jostl::ControlId control, std::string_view text) override;
    bool Checked(jostl::ControlId box) const override;
    void SetChecked(jostl::ControlId box, bool checked) override;
    void Show(jostl::ControlId control, bool shown) override;
    void Enable(jostl::ControlId control, bool enabled) override;
    void SetColour(jostl::ControlId edit, jostl::SystemColour colour) override;
    void SetCtl3D(jostl::ControlId edit, bool on) override;
    void SelectAll(jostl::ControlId edit) override;
    void Focus(jostl::ControlId control) override;
    bool Confirm(std::string_view prompt, std::string_view caption) override;
    void ShowBusy(bool busy) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FormShow() { editor_->FormShow(); }
    void FormClose() { editor_->FormClose(); }
    void eButtonClick(HWND edit) { editor_->eButtonClick(ControlOf(edit)); }
    void eButtonExit(HWND edit) { editor_->eButtonExit(ControlOf(edit)); }
    void eMouseMove(HWND edit) { editor_->eMouseMove(ControlOf(edit)); }
    void cbFirstClick() { editor_->cbFirstClick(); }
    void cbSecondClick() { editor_->cbSecondClick(); }
    void cbThirdClick() { editor_->cbThirdClick(); }
    void bTitleClick() { editor_->bTitleClick(); }
    void bSaveClick() { editor_->bSaveClick(); }
    void ScaleChanged(const jostl::Rect& window) { editor_->ScaleChanged(window); }

    HWND ItemOf(jostl::ControlId control) const;
    jostl::ControlId ControlOf(HWND control) const;
    void DrawButton(const DRAWITEMSTRUCT& item);
    void ApplyFonts();
    void AddHints();
    static bool EditHook(void* self, HWND edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    jostl::ConfigEditor* editor_ = nullptr;
    LOGFONTW font_{};  // the window's designed font, made at fontDpi_
    std::int32_t fontDpi_ = jostl::kDesignedDpi;
    jostl::Scale scale_;
    HFONT windowFont_ = nullptr;
    HFONT saveFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    // The background of each caption edit (eFirst, eSecond, eThird, eExit).
    std::array<jostl::SystemColour, 4> editColours_{};
    bool busy_ = false;
};
