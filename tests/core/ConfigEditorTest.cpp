// The editor driven as its windows drive it, through recording views.
#include "editor/ConfigEditor.h"

#include <gtest/gtest.h>

#include "FakeViews.h"
#include "files/FileSystem.h"
#include "profile/Profile.h"
#include "TempDir.h"

using namespace jostl;

namespace {

// First and Third have captions and Second is empty, so creation covers both the shown and the
// hidden triple.
JokeSettings Sample() {
    JokeSettings s;
    s.Title = "Brain";
    for (int n = 0; n < kLineCount; ++n) s.Lines[n] = "Line " + std::to_string(n + 1);
    s.ExitCaption = "NO";
    s.FirstCaption = "Yes!";
    s.SecondCaption = "";
    s.ThirdCaption = "Duh!";
    return s;
}

struct Editor {
    // Every member the editor gets is declared above it, so each is built before the editor holds
    // it. FormCreate and TitleFormCreate are called as the windows call them when they are made.
    explicit Editor(JokeSettings s = Sample()) : settings(std::move(s)), editor(settings, program, dialog, view, title) {
        editor.FormCreate();
        editor.TitleFormCreate();
    }
    // Shorthand for the fake view's record of one control.
    test::FakeConfig::Control& operator[](ControlId c) { return view.controls[c]; }
    JokeSettings settings;
    test::FakeProgram program;
    test::FakeDialog dialog;
    test::FakeConfig view;
    test::FakeTitle title;
    ConfigEditor editor;
};

}  // namespace

TEST(ConfigEditor, CreationLaysOutAndFillsTheWindow) {
    Editor e;
    EXPECT_EQ(e.view.caption, "Brain");
    EXPECT_EQ(e[editor::bTitle].bounds, (Rect{8, 0, 75, 14}));
    EXPECT_EQ(e[editor::bTitle].text, "&Title");
    for (int n = 0; n < kLineCount; ++n) {
        EXPECT_EQ(e[editor::eCaption(n)].bounds, (Rect{8, 14 + 16 * n, 390, 16})) << n;
        EXPECT_EQ(e[editor::eCaption(n)].text, "Line " + std::to_string(n + 1));
    }
    EXPECT_EQ(e[editor::cbFirst].bounds, (Rect{27, 138, 15, 17}));
    EXPECT_EQ(e[editor::eFirst].bounds, (Rect{45, 136, 48, 21}));
    EXPECT_EQ(e[editor::eExit].bounds, (Rect{373, 136, 48, 21}));
    EXPECT_EQ(e.title.text, "Brain");

    // An empty Second: unchecked, its edit hidden, its button greyed and "invisible".
    EXPECT_FALSE(e[editor::cbSecond].checked);
    EXPECT_FALSE(e[editor::eSecond].shown);
    EXPECT_EQ(e[editor::ButtonB].text, "invisible");
    EXPECT_FALSE(e[editor::ButtonB].enabled);
    EXPECT_TRUE(e[editor::cbThird].checked);
    EXPECT_TRUE(e[editor::eThird].shown);
}

TEST(ConfigEditor, ShownWhereTheDialogIsWithSaveAtTheRightEdge) {
    Editor e;
    e.editor.FormShow();
    // FormShow gives the editor window the dialog's bounds.
    EXPECT_EQ(e.view.window, e.dialog.bounds);
    EXPECT_EQ(e[editor::bSave].bounds, (Rect{402, 24, 41, 81}));
}

TEST(ConfigEditor, UncheckingAndCheckingATriple) {
    Editor e;
    // The fake's state is flipped first, as a real click would flip it; the handler then reads it
    // back.
    e[editor::cbFirst].checked = false;
    e.editor.cbFirstClick();
    EXPECT_FALSE(e[editor::eFirst].shown);
    EXPECT_EQ(e[editor::ButtonA].text, "Yes!");  // what saving would drop
    EXPECT_FALSE(e[editor::ButtonA].enabled);

    e[editor::cbFirst].checked = true;
    e.editor.cbFirstClick();
    EXPECT_TRUE(e[editor::eFirst].shown);
    // A re-checked edit comes back unhighlighted, in BtnFace.
    EXPECT_EQ(e[editor::eFirst].colour, SystemColour::BtnFace);
    EXPECT_TRUE(e[editor::ButtonA].enabled);
    EXPECT_EQ(e[editor::ButtonA].text, "Yes!");  // the caption is not changed back
}

TEST(ConfigEditor, HighlightHoverAndLineKeys) {
    Editor e;
    // Focus in an edit highlights it with InfoBk and selects its text.
    e.editor.eButtonClick(editor::eFirst);
    EXPECT_EQ(e[editor::eFirst].colour, SystemColour::InfoBk);
    EXPECT_TRUE(e[editor::eFirst].selected);
    e.editor.eMouseMove(editor::eFirst);
    // Leaving the edit drops both the highlight and the 3D look that the hover gave it.
    e.editor.eButtonExit(editor::eFirst);
    EXPECT_EQ(e[editor::eFirst].colour, SystemColour::BtnFace);
    EXPECT_FALSE(e[editor::eFirst].ctl3D);

    e.editor.eMouseMove(editor::eFirst);
    // Hovering moves the 3D look from one edit to the next.
    e.editor.eMouseMove(editor::eExit);
    EXPECT_FALSE(e[editor::eFirst].ctl3D);
    EXPECT_TRUE(e[editor::eExit].ctl3D);

    e.editor.eCaptionKeyPress(editor::eCaption(2), U'\r');
    EXPECT_EQ(e.view.focus, editor::eCaption(3));
    e.view.focus.reset();
    e.editor.eCaptionKeyPress(editor::eCaption7, U'\r');  // the last line moves nowhere
    // Any other character leaves the focus alone.
    e.editor.eCaptionKeyPress(editor::eCaption(1), U'x');
    EXPECT_FALSE(e.view.focus);
}

// Keys as the windows report them: only Shift+Enter types the carriage
// return; Enter and Escape reach the decoy, which does nothing.
TEST(ConfigEditor, EnterAndEscapeAreTheDecoysShiftEnterMovesOn) {
    using K = KeyPress::Kind;
    struct Case {
        const char* name;
        ControlId focus;
        KeyPress key;
        bool taken;
        std::optional<ControlId> movedTo;
    };
    // Every case but the letter is taken. Only Shift+Enter on a line that has another line after
    // it moves the focus.
    const Case cases[] = {
        {"Enter", editor::eCaption(2), {K::Enter}, true, std::nullopt},
        {"Escape", editor::eFirst, {K::Escape}, true, std::nullopt},
        {"Shift+Enter", editor::eCaption(2), {K::Enter, 0, true}, true, editor::eCaption(3)},
        {"Shift+Enter on the last line", editor::eCaption7, {K::Enter, 0, true}, true, std::nullopt},
        {"Shift+Enter outside the lines", editor::eExit, {K::Enter, 0, true}, true, std::nullopt},
        {"Ctrl+Shift+Enter types no carriage return", editor::eCaption(0), {K::Enter, 0, true, false, true}, true,
         std::nullopt},
        {"a letter is the edit's", editor::eCaption(0), {K::Character, U'a'}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        Editor e;
        // The focus is cleared after construction, so any focus seen afterwards was set by
        // KeyPressed.
        e.view.focus.reset();
        EXPECT_EQ(e.editor.KeyPressed(c.focus, c.key), c.taken) << c.name;
        EXPECT_EQ(e.view.focus, c.movedTo) << c.name;
        // No key may end the program.
        EXPECT_EQ(e.program.terminated, 0) << c.name;
    }
}

TEST(ConfigEditor, TheTitleDialogRenamesTheJoke) {
    Editor e;
    // 300 characters, longer than the stored limit of 255.
    e.title.text = std::string(300, 't');
    e.editor.bTitleClick();
    EXPECT_EQ(e.title.opened, 1);
    EXPECT_EQ(e.title.place, (Point{336, 334}));  // its 351 x 99 centred on 1024 x 768
    // bTitleClick leaves the focus on eCaption1 once the dialog returns.
    EXPECT_EQ(e.view.focus, editor::eCaption1);
    e.editor.bOKClick();
    EXPECT_EQ(e.view.caption, std::string(300, 't'));      // shown whole
    EXPECT_EQ(e.settings.Title, std::string(255, 't'));    // stored cut
    EXPECT_EQ(e.editor.Values().Title, std::string(255, 't'));
}

TEST(ConfigEditor, CloseEndsTheProgramWithoutSaving) {
    Editor e;
    // Closing ends the program at once, with no prompt.
    e.editor.FormClose();
    EXPECT_EQ(e.program.terminated, 1);
}

class ConfigEditorSave : public TempDirTest {};

TEST_F(ConfigEditorSave, PromptThenWriteThenEnd) {
    const std::string file = Path("Prank.ini");
    // The file holds an [Exit] section, so the test can check that saving keeps keys outside the
    // editor's fields.
    WriteFile(file, "[Exit]\nRun=calc\n");
    JokeSettings s = Sample();
    s.IniPath = file;
    s.IniFile = ResolveProfile(file);
    Editor e(s);

    e.view.answer = false;  // Cancel: nothing written, editing goes on
    e.editor.bSaveClick();
    ASSERT_EQ(e.view.prompts.size(), 1u);
    // The prompt names the file alone, without its folder.
    EXPECT_EQ(e.view.prompts[0], "Exit and Save: Save settings to Prank.ini?");
    EXPECT_EQ(ReadFile(file), "[Exit]\nRun=calc\n");
    EXPECT_EQ(e.program.terminated, 0);

    e.view.answer = true;
    // The edit's text is read from the fake control when Save is clicked.
    e[editor::eCaption(1)].text = "Edited";
    e.editor.bSaveClick();
    EXPECT_EQ(e.program.terminated, 1);
    // The busy cursor is set for the write and cleared after it.
    EXPECT_EQ(e.view.busy, (std::vector<bool>{true, false}));
    const ProfileSnapshot saved = ReadProfile(file);
    EXPECT_EQ(saved.ReadText("Application", "Line2", "?"), "Edited");
    EXPECT_EQ(saved.ReadText("Buttons", "First", "?"), "Yes!");
    // An empty Second is written as no key, so reading it gives the default back.
    EXPECT_EQ(saved.ReadText("Buttons", "Second", "?"), "?");
    // The key the editor doesn't edit is still there after the rewrite.
    EXPECT_EQ(saved.ReadText("Exit", "Run", "?"), "calc");
}

TEST_F(ConfigEditorSave, AFailedWriteIsReportedAndTheEditorStays) {
    const std::string file = Path("Prank.ini");
    WriteFile(file, "[Application]\nTitle=Old\n");
    JokeSettings s = Sample();
    s.IniPath = file;
    s.IniFile = ResolveProfile(file);
    Editor e(s);
    // FailStep(1) makes a file step fail. FailStep(0) comes straight after the call, before any
    // check can stop the test.
    files::faults::FailStep(1);
    std::string error;
    try {
        e.editor.bSaveClick();
    } catch (const ProfileWriteError& err) {
        error = err.what();
    }
    files::faults::FailStep(0);
    EXPECT_EQ(error, "Unable to write to " + file);
    EXPECT_EQ(e.program.terminated, 0);
    EXPECT_EQ(e.view.busy, (std::vector<bool>{true, false}));  // the cursor comes back
    // The failed write leaves the old file content untouched.
    EXPECT_EQ(ReadFile(file), "[Application]\nTitle=Old\n");
}
