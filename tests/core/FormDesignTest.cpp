// The four windows' description against the designed numbers and texts.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <utility>
#include <string>

#include "forms/FormDesign.h"

namespace jostl {
namespace {

// One expected control: the id to look up, then the values its design entry must hold; a negative
// tab means no tab stop, which the tab order check skips.
struct Row {
    ControlId id;
    const char* name;
    ControlKind kind;
    Rect bounds;
    const char* text;
    const char* hint;  // "" for none; a shown hint starts with '+'
    bool visible, enabled, checked;
    int tab;
};

constexpr auto L = ControlKind::Label, B = ControlKind::Button, E = ControlKind::Edit, X = ControlKind::CheckBox;
// Both texts start with '+', so the rows using them expect a hint that is shown.
constexpr const char* kTypeHere = "+Enter the text you wish to display here";
constexpr const char* kTab = "+You can use TAB to move from line to line";

// A sample from all four windows: the backdrop's buttons with its first and last label, the
// editor's captions, check boxes, edits and buttons, and the title dialog's edit and OK button. In
// the editor only ExitButton of its four buttons is enabled.
const Row kRows[] = {
    {backdrop::ExitButton, "ExitButton", B, {368, 148, 75, 25}, "&Quit", "", true, true, false, -1},
    {backdrop::ButtonA, "ButtonA", B, {10, 148, 75, 25}, "", "", false, true, false, -1},
    {backdrop::ButtonB, "ButtonB", B, {115, 148, 75, 25}, "", "", true, true, false, -1},
    {backdrop::ButtonC, "ButtonC", B, {220, 148, 75, 25}, "", "", true, true, false, -1},
    {backdrop::Label(0), "Label1", L, {8, 30, 437, 13}, "", "", true, true, false, -1},
    {backdrop::Label(6), "Label7", L, {8, 108, 437, 13}, "", "", true, true, false, -1},
    {editor::eCaption(0), "eCaption1", E, {12, 16, 373, 16}, "Line 1", kTypeHere, true, true, false, 0},
    {editor::eCaption(1), "eCaption2", E, {12, 32, 373, 16}, "Line 2", kTab, true, true, false, 1},
    {editor::eCaption(2), "eCaption3", E, {12, 48, 373, 16}, "Line 3", "", true, true, false, 2},
    {editor::eCaption(3), "eCaption4", E, {12, 64, 373, 16}, "Line 4", kTypeHere, true, true, false, 3},
    {editor::eCaption(4), "eCaption5", E, {12, 80, 373, 16}, "Line 5", kTab, true, true, false, 4},
    {editor::eCaption(5), "eCaption6", E, {12, 96, 373, 16}, "Line 6", "", true, true, false, 5},
    {editor::eCaption(6), "eCaption7", E, {12, 112, 373, 16}, "Line 7",
     "+Press the TITLE button to set the Window Title bar", true, true, false, 6},
    {editor::cbFirst, "cbFirst", X, {26, 134, 15, 17}, "", "", true, true, true, 7},
    {editor::eFirst, "eFirst", E, {48, 134, 48, 15}, "First", "", true, true, false, 8},
    {editor::cbSecond, "cbSecond", X, {124, 134, 15, 17}, "", "", true, true, true, 9},
    {editor::eSecond, "eSecond", E, {144, 134, 48, 15}, "Second", "", true, true, false, 10},
    {editor::cbThird, "cbThird", X, {222, 134, 15, 17}, "", "", true, true, true, 11},
    {editor::eThird, "eThird", E, {240, 134, 48, 15}, "Third", "", true, true, false, 12},
    {editor::eExit, "eExit", E, {368, 134, 48, 15}, "Quit", "", true, true, false, 13},
    {editor::bTitle, "bTitle", B, {16, 0, 75, 17}, "&Title", "+Click to program a Title for the Window Title Bar",
     true, true, false, 14},
    {editor::bSave, "bSave", B, {400, 24, 41, 81}, "&Save", "Save your work?", true, true, false, -1},
    {editor::ButtonA, "ButtonA", B, {24, 134, 75, 25}, "First", "Primary button", true, false, false, -1},
    {editor::ButtonB, "ButtonB", B, {122, 134, 75, 25}, "Second", "", true, false, false, -1},
    {editor::ButtonC, "ButtonC", B, {220, 134, 75, 25}, "Third", "", true, false, false, -1},
    {editor::ExitButton, "ExitButton", B, {352, 134, 75, 25}, "&Quit", "The EXIT button", true, true, false, -1},
    {title::eGetTitle, "eGetTitle", E, {32, 8, 273, 21}, "", "", true, true, false, 0},
    {title::bOK, "bOK", B, {128, 40, 75, 25}, "&OK", "", true, true, false, 1},
};

// Each row is looked up by id and compared field by field; SCOPED_TRACE adds the row's name to any
// failure inside the loop.
TEST(FormDesign, EveryControlAsDesigned) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const ControlDesign& d = DesignOf(row.id);
        EXPECT_EQ(d.name, row.name);
        EXPECT_EQ(d.kind, row.kind);
        EXPECT_EQ(d.bounds, row.bounds);
        EXPECT_EQ(d.text, row.text);
        const std::string hint = row.hint;
        // The leading '+' is split off: the design must hold the hint without it and hintShown
        // true. A hint without '+', such as bSave's, must stay unshown.
        const bool shown = !hint.empty() && hint[0] == '+';
        EXPECT_EQ(d.hint, shown ? hint.substr(1) : hint);
        EXPECT_EQ(d.hintShown, shown);
        EXPECT_EQ(d.visible, row.visible);
        EXPECT_EQ(d.enabled, row.enabled);
        EXPECT_EQ(d.checked, row.checked);
        EXPECT_EQ(d.tabOrder, row.tab);
    }
}

TEST(FormDesign, LooksAsDesigned) {
    // Every line of the backdrop: opaque in the window's colour, text in clWindowText.
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(DesignOf(backdrop::Label(n)).colour, SystemColour::BtnFace);
        EXPECT_EQ(DesignOf(backdrop::Label(n)).textColour, SystemColour::WindowText);
        // The editor's caption edits use the scroll-bar colour instead, with no border.
        EXPECT_EQ(DesignOf(editor::eCaption(n)).colour, SystemColour::ScrollBar);
        EXPECT_FALSE(DesignOf(editor::eCaption(n)).border);
    }
    // The four short edits are bordered and flat (no 3D), in the button-face colour.
    for (ControlId e : {editor::eFirst, editor::eSecond, editor::eThird, editor::eExit}) {
        EXPECT_EQ(DesignOf(e).colour, SystemColour::BtnFace);
        EXPECT_FALSE(DesignOf(e).ctl3D);
        EXPECT_TRUE(DesignOf(e).border);
    }
    // bSave is bold in the inactive caption colour, bTitle's font is 8 pixels, and eFirst keeps
    // the forms' shared font.
    EXPECT_TRUE(DesignOf(editor::bSave).font.bold);
    EXPECT_EQ(DesignOf(editor::bSave).textColour, SystemColour::InactiveCaption);
    EXPECT_EQ(DesignOf(editor::bTitle).font.pixels, 8);
    EXPECT_EQ(DesignOf(editor::eFirst).font, (FontDesign{"MS Sans Serif", 11, false}));
    // Default and cancel buttons: Quit on the backdrop, the decoy in the editor, OK in the title dialog.
    EXPECT_TRUE(DesignOf(backdrop::ExitButton).isDefault);
    EXPECT_TRUE(DesignOf(editor::ExitButton).isDefault && DesignOf(editor::ExitButton).isCancel);
    EXPECT_TRUE(DesignOf(title::bOK).isDefault && !DesignOf(title::bOK).isCancel);
}

// The joke dialog has no controls of its own, a sizeable frame without close box, and a centred
// 453 x 188 size flagged as outer. The backdrop is frameless. The editor and title dialog carry
// their own class name, caption, frame and close-box setting.
TEST(FormDesign, Windows) {
    const FormDesign& dialog = DesignOf(Form::Dialog);
    EXPECT_EQ(dialog.className, "TAnnoyForm");
    EXPECT_EQ(dialog.size.width, 453);
    EXPECT_EQ(dialog.size.height, 188);
    EXPECT_TRUE(dialog.outerSize && dialog.centred && !dialog.closeBox);
    EXPECT_EQ(dialog.frame, FrameKind::Sizeable);
    EXPECT_TRUE(dialog.controls.empty());

    const FormDesign& backdrop = DesignOf(Form::Backdrop);
    EXPECT_EQ(backdrop.frame, FrameKind::None);
    // activeControl holds a control index, here the one inside the backdrop Quit button's id.
    EXPECT_EQ(backdrop.activeControl, backdrop::ExitButton.index);

    const FormDesign& editor = DesignOf(Form::Editor);
    EXPECT_EQ(editor.className, "TConfigForm");
    EXPECT_EQ(editor.frame, FrameKind::Sizeable);
    EXPECT_TRUE(editor.closeBox);

    const FormDesign& title = DesignOf(Form::Title);
    EXPECT_EQ(title.caption, "Enter the TITLE");
    EXPECT_EQ(title.frame, FrameKind::Single);
    EXPECT_FALSE(title.outerSize || title.closeBox);
    EXPECT_TRUE(title.centred);
    EXPECT_EQ(title.size.width, 345);
    EXPECT_EQ(title.size.height, 73);

    // All four windows share the button-face colour and one font.
    for (const Form f : {Form::Dialog, Form::Backdrop, Form::Editor, Form::Title}) {
        EXPECT_EQ(DesignOf(f).colour, SystemColour::BtnFace);
        EXPECT_EQ(DesignOf(f).font, (FontDesign{"MS Sans Serif", 11, false}));
    }
}

// Tab stops run in list order (a platform whose Tab follows the stacking
// order then needs nothing else), and names are unique within a window.
TEST(FormDesign, TabOrderFollowsTheList) {
    // Per window, names must be unique (set::insert returns false on a repeat), and the
    // non-negative tab orders must count 0, 1, 2 in list order without gaps.
    for (const Form f : {Form::Backdrop, Form::Editor, Form::Title}) {
        int next = 0;
        std::set<std::string_view> names;
        for (const ControlDesign& d : DesignOf(f).controls) {
            EXPECT_TRUE(names.insert(d.name).second) << d.name;
            if (d.tabOrder < 0) continue;
            EXPECT_EQ(d.tabOrder, next++) << d.name;
        }
    }
}

}  // namespace
}  // namespace jostl

// DesignedFace reads the file's spelling "MS San Serif", in any letter case, as "MS Sans Serif";
// other faces, and longer names that only start with that spelling, pass through unchanged.
TEST(FormDesign, TheFilesSpellingOfTheDefaultFaceStandsForIt) {
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"MS San Serif", "MS Sans Serif"}, {"ms san serif", "MS Sans Serif"}, {"MS Sans Serif", "MS Sans Serif"},
        {"Arial", "Arial"},                {"MS San Serif Bold", "MS San Serif Bold"}, {"", ""},
    };
    for (const auto& [face, stands] : rows) EXPECT_EQ(jostl::DesignedFace(face), stands) << face;
}
