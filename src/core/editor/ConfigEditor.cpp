/*
 * Carries out the editor window's behaviour on a ConfigView and a TitleView, reading and writing
 * the shared JokeSettings. FormCreate fills the edits from the settings and lays out the controls
 * from the designed bounds kept in design_. FormShow and ScaleChanged then move the Save button
 * against the window's width, which is why save_ keeps its rectangle. Each joke button pairs a
 * check box with a caption edit (kTriples), and Switch shows or hides them to match the box.
 * Saving asks first, writes the plan built from Values while the busy cursor shows, and then ends
 * the program.
 */
#include "ConfigEditor.h"

#include "EditorRules.h"
#include "base/StartupMarks.h"

namespace jostl {

namespace {

using C = ControlId;

// One joke button, the check box that switches it and the edit holding its caption. Index b here
// matches index b in the layout arrays and in EditorValues::JokeButtons.
struct Triple {
    C button, check, edit;
};
constexpr Triple kTriples[3] = {{editor::ButtonA, editor::cbFirst, editor::eFirst},
                                {editor::ButtonB, editor::cbSecond, editor::eSecond},
                                {editor::ButtonC, editor::cbThird, editor::eThird}};

// The edit of 0-based line n; LineOf maps back to 1-based lines.
C LineEdit(int n) { return editor::eCaption(n); }

// The line (1 .. 7) of a line edit, 0 for any other control.
int LineOf(C control) {
    for (int n = 0; n < kLineCount; ++n) {
        if (control == editor::eCaption(n)) return n + 1;
    }
    return 0;
}

// Restores the cursor however the step ends.
class BusyWhile {
public:
    explicit BusyWhile(ConfigView& view) : view_(view) { view_.ShowBusy(true); }
    ~BusyWhile() { view_.ShowBusy(false); }
    // Not copyable: a copy would call ShowBusy(false) a second time.
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    ConfigView& view_;
};

}  // namespace

ConfigEditor::ConfigEditor(JokeSettings& settings, ProgramView& program, DialogView& dialog, ConfigView& view,
                           TitleView& title)
    : settings_(settings), program_(program), dialog_(dialog), view_(view), title_(title) {}

void ConfigEditor::FormCreate() {
    startup_marks::Mark("editor_made");
    view_.SetCaption(settings_.Title);

    // design_ must be set before LayOut, which starts from it; LayOut also stores save_, which
    // FormShow moves later.
    design_ = DesignedConfigWindow();
    LayOut(view_.LayoutScale());
    view_.SetText(editor::bTitle, "&Title");

    for (int n = 0; n < kLineCount; ++n) view_.SetText(LineEdit(n), settings_.Lines[n]);
    view_.SetText(editor::eExit, settings_.ExitCaption);
    view_.SetText(editor::eFirst, settings_.FirstCaption);
    view_.SetText(editor::eSecond, settings_.SecondCaption);
    view_.SetText(editor::eThird, settings_.ThirdCaption);

    // A joke button whose caption edit is empty starts switched off. For example, an empty eSecond
    // leaves cbSecond unchecked, eSecond hidden, and ButtonB disabled with the caption
    // "invisible".
    for (int b = 0; b < 3; ++b) {
        const Triple& t = kTriples[b];
        if (!view_.Text(t.edit).empty()) continue;
        view_.SetChecked(t.check, false);
        Switch(b);  // as the check box's click would
        view_.Show(t.edit, false);
        view_.SetText(t.button, "invisible");
        view_.Enable(t.button, false);
    }
}

// Every control at its place for the scale; the designed ones too, which
// then only grow with it.
void ConfigEditor::LayOut(Scale scale) {
    const ConfigLayout layout = LayOutConfigWindow(design_, scale);
    view_.Place(editor::bTitle, layout.TitleButton);
    for (int n = 0; n < kLineCount; ++n) view_.Place(LineEdit(n), layout.Lines[n]);
    for (int b = 0; b < 3; ++b) {
        view_.Place(kTriples[b].check, layout.CheckBoxes[b]);
        view_.Place(kTriples[b].edit, layout.CaptionEdits[b]);
        view_.Place(kTriples[b].button, layout.JokeButtons[b]);
    }
    view_.Place(editor::eExit, layout.CaptionEdits[3]);
    view_.Place(editor::ExitButton, layout.ExitButton);
    view_.Place(editor::bSave, layout.SaveButton);
    // PlaceSaveButton changes only the left edge of save_, so the width and top set here stay.
    save_ = layout.SaveButton;
}

void ConfigEditor::FormShow() {
    // Exactly the dialog's place and size, so the editor covers it.
    view_.PlaceWindow(dialog_.Placement());
    // This runs after the window has its size, because the left edge is measured from WindowWidth.
    PlaceSaveButton(view_.LayoutScale());
}

void ConfigEditor::PlaceSaveButton(Scale scale) {
    // Worked example: a window 400 wide, a Save button 75 wide and a scale of 1 give 400 - 75 - 10
    // = 315.
    save_.left = SaveButtonLeft(view_.WindowWidth(), save_.width, scale);
    view_.Place(editor::bSave, save_);
}

void ConfigEditor::ScaleChanged(const Rect& window) {
    const Scale scale = view_.LayoutScale();
    view_.PlaceWindow(window);
    // LayOut comes before PlaceSaveButton because it resets save_ to the laid-out rectangle, whose
    // left edge PlaceSaveButton then replaces.
    LayOut(scale);
    PlaceSaveButton(scale);
}

void ConfigEditor::FormClose() { program_.Terminate(); }

void ConfigEditor::eButtonClick(C edit) {
    // The clicked caption edit is highlighted and its text selected; eButtonExit puts it back to
    // the button-face colour and draws it flat.
    view_.SetColour(edit, SystemColour::InfoBk);
    view_.SelectAll(edit);
}

void ConfigEditor::eButtonExit(C edit) {
    view_.SetColour(edit, SystemColour::BtnFace);
    view_.SetCtl3D(edit, false);
}

void ConfigEditor::eMouseMove(C edit) {
    // Only the edit under the mouse is drawn 3D; every other edit in kCaptionEdits is drawn flat.
    for (C other : editor::kCaptionEdits) {
        if (other != edit) view_.SetCtl3D(other, false);
    }
    view_.SetCtl3D(edit, true);
}

void ConfigEditor::Switch(int triple) {
    const Triple& t = kTriples[triple];
    // When checked, the edit and the button show and the button is enabled. When unchecked, the
    // edit hides and the disabled button takes the edit's text, or "invisible" when the edit is
    // empty.
    if (view_.Checked(t.check)) {
        view_.Show(t.edit, true);
        view_.SetColour(t.edit, SystemColour::BtnFace);
        view_.Show(t.button, true);
        view_.Enable(t.button, true);
    } else {
        view_.Show(t.edit, false);
        view_.SetText(t.button, SwitchedOffCaption(view_.Text(t.edit)));
        view_.Enable(t.button, false);
    }
}

void ConfigEditor::eCaptionKeyPress(C edit, char32_t character) {
    if (character != U'\r') return;
    if (const auto next = LineAfterCarriageReturn(LineOf(edit))) view_.Focus(LineEdit(*next - 1));
}

bool ConfigEditor::KeyPressed(ControlId focus, const KeyPress& key) {
    // Every key other than Enter or Escape returns false and is left to the control.
    if (key.kind != KeyPress::Kind::Enter && key.kind != KeyPress::Kind::Escape) return false;
    if (key.kind == KeyPress::Kind::Enter && key.shift && !key.ctrl && !key.alt && !key.logo)
        eCaptionKeyPress(focus, U'\r');
    // Otherwise the decoy takes it, or (with Ctrl or Alt) nothing does; a
    // single-line edit has no use for it either way.
    return true;
}

void ConfigEditor::bTitleClick() {
    // Centred on the screen, as the dialog is.
    const Rect place = CentredOn(title_.ScreenBounds(), title_.OuterSize());
    title_.ShowModal({place.left, place.top});
    // After ShowModal returns, focus goes back to the first line edit.
    view_.Focus(editor::eCaption1);
}

void ConfigEditor::bSaveClick() {
    // If the user declines, nothing is written and the window stays open.
    if (!view_.Confirm(SavePrompt(settings_.IniPath), kSavePromptCaption)) return;
    {
        // The busy scope closes before Terminate is called, and its destructor resets the cursor
        // even when WritePlan throws.
        BusyWhile busy(view_);
        WritePlan(settings_.IniFile, SavePlan(Values()));
    }
    program_.Terminate();
}

void ConfigEditor::TitleFormCreate() {
    startup_marks::Mark("title_made");
    // Filled once: a second opening shows the text last confirmed.
    title_.SetText(settings_.Title);
}

void ConfigEditor::bOKClick() {
    const std::string text = title_.Text();
    // settings_.Title, set through Store, is what Values saves and what TitleFormCreate shows.
    Store(settings_.Title, text);
    view_.SetCaption(text);  // uncut
}

EditorValues ConfigEditor::Values() const {
    EditorValues v;
    // The title comes from the settings rather than a view, since only bOKClick changes it.
    v.Title = settings_.Title;
    for (int n = 0; n < kLineCount; ++n) v.Lines[n] = view_.Text(LineEdit(n));
    v.ExitCaption = view_.Text(editor::eExit);
    // SavePlan drops a joke button when its caption is empty or its box is unchecked.
    for (int b = 0; b < 3; ++b) v.JokeButtons[b] = {view_.Text(kTriples[b].edit), view_.Checked(kTriples[b].check)};
    return v;
}

}  // namespace jostl
