/*
 * Holds compile-time designs for four forms and their controls, and looks them up by form or by
 * control id. Small builder functions fill in the repeated fields of labels, line edits, check
 * boxes and caption edits, so each table lists only what differs. Each control table is ordered so
 * that entry i carries index i of its own form, and static asserts check this. That ordering lets
 * DesignOf(ControlId) index straight into the table. kFormTable must also stay in Form order,
 * because DesignOf(Form) indexes it by int(form).
 */
#include "FormDesign.h"

#include <array>
#include <iterator>

#include "base/Text.h"

namespace jostl {
namespace {

using K = ControlKind;
using C = SystemColour;

// Shared fonts: each sets only one field and leaves the rest at their defaults.
constexpr FontDesign kBold{.bold = true};
constexpr FontDesign kSmall{.pixels = 8};

constexpr std::string_view kTypeHere = "Enter the text you wish to display here";
constexpr std::string_view kTabHint = "You can use TAB to move from line to line";

// The lines' text comes from the joke before they are first shown.
constexpr ControlDesign Line(int n) {
    return {.id = backdrop::Label(n - 1),
            .name = std::array{"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"}[n - 1],
            .kind = K::Label,
            .bounds = {8, 30 + 13 * (n - 1), 437, 13},
            .colour = C::BtnFace,
            .textColour = C::WindowText};
}

// The buttons lie over the lines: a jumping button passes over them.
constexpr ControlDesign kBackdrop[] = {
    {.id = backdrop::ExitButton, .name = "ExitButton", .bounds = {368, 148, 75, 25}, .text = "&Quit", .isDefault = true},
    {.id = backdrop::ButtonA, .name = "ButtonA", .bounds = {10, 148, 75, 25}, .visible = false},
    {.id = backdrop::ButtonB, .name = "ButtonB", .bounds = {115, 148, 75, 25}},
    {.id = backdrop::ButtonC, .name = "ButtonC", .bounds = {220, 148, 75, 25}},
    Line(1), Line(2), Line(3), Line(4), Line(5), Line(6), Line(7),
};

constexpr ControlDesign LineEdit(int n, std::string_view hint) {
    return {.id = editor::eCaption(n - 1),
            .name = std::array{"eCaption1", "eCaption2", "eCaption3", "eCaption4", "eCaption5", "eCaption6",
                               "eCaption7"}[n - 1],
            .kind = K::Edit,
            .bounds = {12, 16 * n, 373, 16},
            .text = std::array{"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7"}[n - 1],
            .hint = hint,
            .hintShown = !hint.empty(),
            .colour = C::ScrollBar,
            .border = false,
            .tabOrder = n - 1};
}

// Every check box sits on row 134, starts checked, and is 15 by 17.
constexpr ControlDesign CheckBox(ControlId id, std::string_view name, std::int32_t left, int tab) {
    return {.id = id, .name = name, .kind = K::CheckBox, .bounds = {left, 134, 15, 17}, .checked = true, .tabOrder = tab};
}

// Caption edits share row 134 with the check boxes, are 48 wide, and have the 3D look turned off.
constexpr ControlDesign CaptionEdit(ControlId id, std::string_view name, std::int32_t left, std::string_view text,
                                    int tab) {
    return {.id = id, .name = name, .kind = K::Edit, .bounds = {left, 134, 48, 15}, .text = text,
            .colour = C::BtnFace, .ctl3D = false, .tabOrder = tab};
}

// Listed in Tab order; the check boxes and caption edits lie over their buttons.
constexpr ControlDesign kEditor[] = {
    LineEdit(1, kTypeHere), LineEdit(2, kTabHint), LineEdit(3, {}), LineEdit(4, kTypeHere), LineEdit(5, kTabHint),
    LineEdit(6, {}), LineEdit(7, "Press the TITLE button to set the Window Title bar"),
    CheckBox(editor::cbFirst, "cbFirst", 26, 7),
    CaptionEdit(editor::eFirst, "eFirst", 48, "First", 8),
    CheckBox(editor::cbSecond, "cbSecond", 124, 9),
    CaptionEdit(editor::eSecond, "eSecond", 144, "Second", 10),
    CheckBox(editor::cbThird, "cbThird", 222, 11),
    CaptionEdit(editor::eThird, "eThird", 240, "Third", 12),
    CaptionEdit(editor::eExit, "eExit", 368, "Quit", 13),
    {.id = editor::bTitle, .name = "bTitle", .bounds = {16, 0, 75, 17}, .text = "&Title",
     .hint = "Click to program a Title for the Window Title Bar", .hintShown = true, .font = kSmall, .tabOrder = 14},
    {.id = editor::bSave, .name = "bSave", .bounds = {400, 24, 41, 81}, .text = "&Save", .hint = "Save your work?",
     .font = kBold, .textColour = C::InactiveCaption},
    {.id = editor::ButtonA, .name = "ButtonA", .bounds = {24, 134, 75, 25}, .text = "First", .hint = "Primary button",
     .enabled = false},
    {.id = editor::ButtonB, .name = "ButtonB", .bounds = {122, 134, 75, 25}, .text = "Second", .enabled = false},
    {.id = editor::ButtonC, .name = "ButtonC", .bounds = {220, 134, 75, 25}, .text = "Third", .enabled = false},
    // A decoy: the default and cancel button, with no action.
    {.id = editor::ExitButton, .name = "ExitButton", .bounds = {352, 134, 75, 25}, .text = "&Quit",
     .hint = "The EXIT button", .isDefault = true, .isCancel = true},
};

// The edit is first in tab order, and OK is the default button.
constexpr ControlDesign kTitle[] = {
    {.id = title::eGetTitle, .name = "eGetTitle", .kind = K::Edit, .bounds = {32, 8, 273, 21}, .tabOrder = 0},
    {.id = title::bOK, .name = "bOK", .bounds = {128, 40, 75, 25}, .text = "&OK", .isDefault = true, .tabOrder = 1},
};

// The position of each entry must equal int(entry.form). IndexedInOrder checks only the controls,
// not this order.
constexpr FormDesign kFormTable[kForms] = {
    // Photographed, then hidden behind the backdrop: no controls, no border icons.
    {.form = Form::Dialog, .className = "TAnnoyForm", .size = {453, 188}, .centred = true},
    {.form = Form::Backdrop, .className = "TBackgroundForm", .size = {453, 188}, .frame = FrameKind::None,
     .activeControl = backdrop::ExitButton.index, .controls = kBackdrop},
    {.form = Form::Editor, .className = "TConfigForm", .size = {453, 188}, .closeBox = true, .controls = kEditor},
    {.form = Form::Title, .className = "TTitleForm", .size = {345, 73}, .outerSize = false,
     .caption = "Enter the TITLE", .frame = FrameKind::Single, .centred = true, .controls = kTitle},
};

// Each control stands at its own index: DesignOf(id) needs no search.
consteval bool IndexedInOrder() {
    for (const FormDesign& f : kFormTable) {
        for (std::size_t i = 0; i < f.controls.size(); ++i) {
            // Both fields are checked. A control from another form, or one out of place, fails the
            // build; for example, kEditor[7] must be cbFirst with index 7.
            if (f.controls[i].id.form != f.form || f.controls[i].id.index != i) return false;
        }
    }
    return true;
}
static_assert(IndexedInOrder());
// The table sizes match the id counts, so an id within its count always has a design.
static_assert(std::size(kBackdrop) == backdrop::kCount && std::size(kEditor) == editor::kCount &&
              std::size(kTitle) == title::kCount);

}  // namespace

// There is no range check here, so form must be one of the kForms values.
const FormDesign& DesignOf(Form form) { return kFormTable[int(form)]; }

// This relies on the asserts above: the index is the table position, with no search and no range
// check.
const ControlDesign& DesignOf(ControlId control) { return DesignOf(control.form).controls[control.index]; }

// The comparison ignores case, and any other face is returned unchanged.
std::string_view DesignedFace(std::string_view face) {
    return EqualsNoCase(face, "MS San Serif") ? std::string_view("MS Sans Serif") : face;
}

}  // namespace jostl
