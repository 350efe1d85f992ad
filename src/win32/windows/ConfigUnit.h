/*
 * Declares the Win32 editor window. It implements ConfigView, which the ConfigEditor calls to lay
 * out, fill and read the controls, and it forwards its own events back to that same editor under
 * the editor's handler names. Create sets the editor pointer that every forwarder dereferences, so
 * Create has to come before any message reaches the window. PreTranslate is meant for the message
 * loop, before TranslateMessage.
 */
#pragma once
#include <string_view>

#include "editor/ConfigEditor.h"
#include "forms/FormWindow.h"
#include "forms/Views.h"

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public FormWindow, public jostl::ConfigView {
public:
    TConfigForm() : FormWindow(jostl::Form::Editor) {}
    // Made hidden, its controls at their designed places, driven by `editor`.
    void Create(jostl::ConfigEditor& editor);
    // Called once the form is built; the editor then fills and lays out the controls.
    void FormCreate() { editor_->FormCreate(); }

    // Shown by the backdrop's first paint in the configuration way.
    void Show();

    // Shift+Enter in the line edits, then the dialog keys (Tab, Enter, Escape).
    bool PreTranslate(MSG& msg);

    void SetCaption(std::string_view caption) override;
    std::int32_t WindowWidth() const override;
    void PlaceWindow(const jostl::Rect& bounds) override;
    // Both bases declare LayoutScale; this answers with the form's own scale.
    jostl::Scale LayoutScale() const override { return FormWindow::LayoutScale(); }
    void Place(jostl::ControlId control, const jostl::Rect& bounds) override;
    std::string Text(jostl::ControlId control) const override;
    void SetText(jostl::ControlId control, std::string_view text) override;
    bool Checked(jostl::ControlId box) const override;
    void SetChecked(jostl::ControlId box, bool checked) override;
    // Not the parameterless Show: this one shows or hides a single control.
    void Show(jostl::ControlId control, bool shown) override;
    void Enable(jostl::ControlId control, bool enabled) override;
    void SetColour(jostl::ControlId edit, jostl::SystemColour colour) override;
    void SetCtl3D(jostl::ControlId edit, bool on) override;
    void SelectAll(jostl::ControlId edit) override;
    void Focus(jostl::ControlId control) override;
    bool Confirm(std::string_view prompt, std::string_view caption) override;
    // Holds the wait cursor through WM_SETCURSOR until ShowBusy(false).
    void ShowBusy(bool busy) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FormShow() { editor_->FormShow(); }
    void FormClose() { editor_->FormClose(); }
    void eButtonClick(jostl::ControlId edit) { editor_->eButtonClick(edit); }
    void eButtonExit(jostl::ControlId edit) { editor_->eButtonExit(edit); }
    void eMouseMove(jostl::ControlId edit) { editor_->eMouseMove(edit); }
    void cbFirstClick() { editor_->cbFirstClick(); }
    void cbSecondClick() { editor_->cbSecondClick(); }
    void cbThirdClick() { editor_->cbThirdClick(); }
    void bTitleClick() { editor_->bTitleClick(); }
    void bSaveClick() { editor_->bSaveClick(); }
    // The rectangle is the window bounds Windows suggests for the new density.
    void ScaleChanged(const jostl::Rect& window) { editor_->ScaleChanged(window); }

    void Clicked(jostl::ControlId control);
    static bool EditHook(void* self, HWND edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Not owned by this window. It stays null until Create is called.
    jostl::ConfigEditor* editor_ = nullptr;
    // True only between ShowBusy(true) and ShowBusy(false).
    bool busy_ = false;
};
