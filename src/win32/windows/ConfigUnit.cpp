/*
 * Wires the editor window's Windows messages to the ConfigEditor and carries out the editor's view
 * calls on the real controls. Create stores the editor, builds the form and subclasses each
 * caption edit through EditHook, so mouse moves and clicks there reach the editor too. WM_COMMAND
 * notifications become focus, blur and click callbacks. PreTranslate lets the editor see Enter and
 * Escape before IsDialogMessageW does. The busy_ flag is shared by ShowBusy and the WM_SETCURSOR
 * handler, which together hold the wait cursor for the length of a step.
 */
#include "windows/ConfigUnit.h"

#include <commctrl.h>

#include "base/Win32Text.h"
#include "forms/Controls.h"
#include "forms/KeyOf.h"

using jostl::ControlId;
namespace editor = jostl::editor;

void TConfigForm::Create(jostl::ConfigEditor& editor) {
    editor_ = &editor;
    CreateForm(nullptr);
    // Only the caption edits are hooked. The hook dereferences ControlOf's answer without checking
    // it, which holds because every window hooked here comes from kCaptionEdits.
    for (ControlId edit : editor::kCaptionEdits) HookControl(Control(edit), this, EditHook);
}

void TConfigForm::Show() {
    // The editor places and lays out the window before ShowWindow, so it is never seen at its
    // designed place.
    FormShow();
    ShowWindow(hwnd_, SW_SHOW);
    // A shown window takes the keyboard.
    SetForegroundWindow(hwnd_);
}

void TConfigForm::SetCaption(std::string_view caption) { SetWindowTextUtf8(hwnd_, caption); }

// The outer width, frame included, as PlaceWindow takes it.
std::int32_t TConfigForm::WindowWidth() const { return OuterRect(hwnd_).width; }

void TConfigForm::PlaceWindow(const jostl::Rect& bounds) { SetBounds(hwnd_, bounds); }

void TConfigForm::Place(ControlId control, const jostl::Rect& bounds) { SetBounds(Control(control), bounds); }

std::string TConfigForm::Text(ControlId control) const { return WindowText(Control(control)); }

void TConfigForm::SetText(ControlId control, std::string_view text) { SetWindowTextUtf8(Control(control), text); }

bool TConfigForm::Checked(ControlId box) const { return CheckBox::Checked(Control(box)); }

void TConfigForm::SetChecked(ControlId box, bool checked) { CheckBox::SetChecked(Control(box), checked); }

void TConfigForm::Show(ControlId control, bool shown) { ShowWindow(Control(control), shown ? SW_SHOW : SW_HIDE); }

void TConfigForm::Enable(ControlId control, bool enabled) { EnableWindow(Control(control), enabled); }

void TConfigForm::SetColour(ControlId edit, jostl::SystemColour colour) { FormWindow::SetColour(edit, colour); }

void TConfigForm::SetCtl3D(ControlId edit, bool on) { Edit::SetCtl3D(Control(edit), on); }

// A selection from 0 to -1 covers the whole text.
void TConfigForm::SelectAll(ControlId edit) { SendMessageW(Control(edit), EM_SETSEL, 0, -1); }

void TConfigForm::Focus(ControlId control) {
    // With lParam TRUE, wParam is taken as the window to focus, and the dialog manager updates the
    // default button as it moves the focus, which a bare SetFocus would not do.
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(control)), TRUE);
}

bool TConfigForm::Confirm(std::string_view prompt, std::string_view caption) {
    // Only OK answers yes: Cancel, Escape and the box's close button all give IDCANCEL, so they
    // answer false.
    return MessageBoxW(hwnd_, Widen(prompt).c_str(), Widen(caption).c_str(), MB_OKCANCEL) == IDOK;
}

// The event loop does not run during the step: the cursor set stays until it ends.
void TConfigForm::ShowBusy(bool busy) {
    // Kept so the WM_SETCURSOR handler below can put the wait cursor back each time the pointer
    // moves over a window.
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

// Only the three check boxes, Title and Save are routed; any other id is dropped here.
void TConfigForm::Clicked(ControlId control) {
    if (control == editor::cbFirst) cbFirstClick();
    else if (control == editor::cbSecond) cbSecondClick();
    else if (control == editor::cbThird) cbThirdClick();
    else if (control == editor::bTitle) bTitleClick();
    else if (control == editor::bSave) bSaveClick();
    // The decoy Quit button does nothing.
}

bool TConfigForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SETCURSOR:
            // When not busy, default handling picks the class cursor.
            if (!busy_) return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            // TRUE stops further processing, so the wait cursor is not replaced by the class
            // cursor.
            result = TRUE;
            return true;
        case WM_COMMAND: {
            const int code = HIWORD(wParam);
            const auto control = ControlOf(reinterpret_cast<HWND>(lParam));
            // A notification from a window that is no control of this form is swallowed.
            if (!control) return true;
            // Caption edits report only focus changes: EN_SETFOCUS highlights through eButtonClick
            // and EN_KILLFOCUS undoes it through eButtonExit. Any other edit notification,
            // EN_CHANGE included, is dropped.
            if (editor::IsCaptionEdit(*control)) {
                if (code == EN_SETFOCUS) eButtonClick(*control);
                else if (code == EN_KILLFOCUS) eButtonExit(*control);
                return true;
            }
            // Check boxes and push buttons both send BN_CLICKED; for a box, the editor reads the
            // new state back through Checked.
            if (code == BN_CLICKED) Clicked(*control);
            return true;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another density: fonts and layout for it,
            // in the rectangle Windows suggests.
            SetScale({std::int32_t(LOWORD(wParam))});
            // lParam points to the suggested rectangle as edges, turned here into left, top, width
            // and height; for example, {100, 50, 900, 650} becomes {100, 50, 800, 600}.
            const RECT& r = *reinterpret_cast<const RECT*>(lParam);
            ScaleChanged({r.left, r.top, r.right - r.left, r.bottom - r.top});
            result = 0;
            return true;
        }
        case WM_CLOSE:
            // Handled, so DefWindowProc does not destroy the window; what closing does is up to
            // the editor.
            FormClose();
            return true;
    }
    return FormWindow::OnMessage(message, wParam, lParam, result);
}

// Runs before the edit's own window procedure; returning false passes the message on to it.
bool TConfigForm::EditHook(void* owner, HWND edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto* self = static_cast<TConfigForm*>(owner);
    switch (message) {
        case WM_MOUSEMOVE:
            // Returns false after telling the editor, so the edit still gets the move.
            self->eMouseMove(*self->ControlOf(edit));
            return false;
        case WM_LBUTTONUP:
            // After the edit's own handling, which puts the caret where it was clicked.
            result = DefSubclassProc(edit, message, wParam, lParam);
            self->eButtonClick(*self->ControlOf(edit));
            return true;
    }
    return false;
}

bool TConfigForm::PreTranslate(MSG& msg) {
    // Messages for windows outside this form are left for the caller to translate and dispatch.
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    // What Enter and Escape do is the editor's, before the dialog manager's.
    if (const std::optional<jostl::KeyPress> key = KeyOf(msg)) {
        // A key in a window that is no known control counts as pressed on the exit button.
        const ControlId focus = ControlOf(msg.hwnd).value_or(editor::ExitButton);
        if (editor_->KeyPressed(focus, *key)) return true;
    }
    // IsDialogMessageW handles Tab, the arrow keys and mnemonics. When it returns true it has
    // consumed the message, so the caller must not translate or dispatch it.
    return IsDialogMessageW(hwnd_, &msg);
}
