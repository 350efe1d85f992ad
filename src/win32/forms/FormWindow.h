#pragma once
// A window made from its description: every control of the form at its
// designed place, grown by the monitor's scale, with its font, colours, hint
// and first state, stacked and in Tab order as listed. Controls are found by
// their ControlId.
#include <optional>
#include <utility>
#include <vector>

#include <windows.h>

#include "forms/FormDesign.h"
#include "forms/Window.h"

class FormWindow : public Window {
public:
    ~FormWindow() override;

    HWND Control(jostl::ControlId control) const { return controls_[control.index]; }
    // The control behind a handle; none for any other window.
    std::optional<jostl::ControlId> ControlOf(HWND control) const;

protected:
    explicit FormWindow(jostl::Form form) : design_(jostl::DesignOf(form)) {}

    // Made hidden, owned by `owner`, at the density of its monitor.
    void CreateForm(HWND owner);
    jostl::Scale LayoutScale() const { return scale_; }
    // The fonts at another density, for every control.
    void SetScale(jostl::Scale scale);
    // A control's background from now on, one of the system's colours.
    void SetColour(jostl::ControlId control, jostl::SystemColour colour);
    // The designed active control takes the keyboard.
    void FocusActiveControl();

    // The colours and the buttons that draw themselves; a window's handler
    // ends with it.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    const jostl::FormDesign& design_;

private:
    HFONT FontFor(const jostl::FontDesign& font);
    bool DrawsItself(const jostl::ControlDesign& control) const;
    void AddHints();

    jostl::Scale scale_;
    std::vector<HWND> controls_;                  // by index
    std::vector<jostl::SystemColour> colours_;    // by index
    std::vector<std::pair<jostl::FontDesign, HFONT>> fonts_;
    HWND firstFocus_ = nullptr;  // takes the keyboard at the first activation
};

// A designed font as Windows makes it at a density.
LOGFONTW DesignedFont(const jostl::FontDesign& font, jostl::Scale scale);
