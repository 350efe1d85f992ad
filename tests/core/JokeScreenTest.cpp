#include "joke/JokeScreen.h"

#include <gtest/gtest.h>

#include "FakeViews.h"

using namespace jostl;

TEST(CaptionsFor, MarkTheFirstCharacterAndHideUncaptionedButtons) {
    JokeSettings s;
    s.ExitCaption = "&Go";
    s.FirstCaption = "";
    s.SecondCaption = "";
    s.ThirdCaption = "Maybe";
    const JokeCaptions c = CaptionsFor(s);
    EXPECT_EQ(c.Exit, "&&Go");  // shows its own ampersand, no accelerator
    EXPECT_EQ(c.Joke, (std::array<std::string, 3>{"&", "&", "&Maybe"}));
    EXPECT_EQ(c.Shown, (std::array<bool, 3>{true, false, true}));  // the first even when blank

    s.ExitCaption = std::string(255, 'x');
    EXPECT_EQ(CaptionsFor(s).Exit, "&" + std::string(254, 'x'));  // 255 in all
}

TEST(AcceleratorOf, SingleAmpersandMarksTheNextCharacter) {
    struct Case { const char* caption; std::optional<char32_t> accel; };
    const Case cases[] = {
        {"&Quit", U'q'},
        {"&yes!", U'y'},
        {"&&Go", std::nullopt},           // a literal ampersand
        {"&&Go &now", U'n'},
        {"&", std::nullopt},              // an empty caption
        {"No mark", std::nullopt},
        {"&\xC3\x84pfel", U'\u00E4'},     // Ä, lower-cased
        {"&\xE2\x82\xACuro", U'\u20AC'},  // € has no case
    };
    for (const Case& c : cases) EXPECT_EQ(AcceleratorOf(c.caption), c.accel) << c.caption;
}

TEST(ButtonForKey, EnterQuitsAndLettersClickTheFirstMatchingShownButton) {
    using K = KeyPress::Kind;
    const std::array<ButtonState, kScreenButtons> buttons{{
        {"&NO", true}, {"&Yes!", true}, {"&Unsure", false}, {"&Undecided", true}}};
    struct Case { const char* name; KeyPress key; std::optional<ControlId> button; };
    const Case cases[] = {
        {"Enter", {K::Enter}, jostl::backdrop::ExitButton},
        {"Shift+Enter", {K::Enter, 0, true}, std::nullopt},
        {"Ctrl+Enter", {K::Enter, 0, false, false, true}, std::nullopt},
        {"plain letter", {K::Character, U'y'}, jostl::backdrop::ButtonA},
        {"Shift+letter", {K::Character, U'Y', true}, jostl::backdrop::ButtonA},
        {"Alt+letter", {K::Character, U'n', false, true}, jostl::backdrop::ExitButton},
        {"Ctrl+letter", {K::Character, U'y', false, false, true}, std::nullopt},
        {"AltGr (Ctrl+Alt)+letter", {K::Character, U'y', false, true, true}, jostl::backdrop::ButtonA},
        {"logo+letter", {K::Character, U'y', false, false, false, true}, std::nullopt},
        {"Alt+Enter", {K::Enter, 0, false, true}, std::nullopt},
        {"a hidden button is skipped", {K::Character, U'u'}, jostl::backdrop::ButtonC},
        {"no button marks it", {K::Character, U'z'}, std::nullopt},
        {"another key", {K::Other}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ButtonForKey(c.key, buttons), c.button) << c.name;
}

TEST(ClickMinimises, OnlyClicksStrictlyInsideTheDialogAreKept) {
    const Rect dialog{285, 290, 453, 188};
    EXPECT_FALSE(ClickMinimises(dialog, 300, 295));  // the image of the caption bar
    EXPECT_TRUE(ClickMinimises(dialog, 285, 300));   // on the left edge
    EXPECT_TRUE(ClickMinimises(dialog, 739, 300));   // one pixel outside
}

// The joke driven as the windows drive it, through recording views.
namespace {

using jostl::test::FakeBackdrop;
using jostl::test::FakeDialog;
using jostl::test::FakeProgram;

JokeSettings Sample() {
    JokeSettings s;
    s.Title = "Intelligence Test";
    s.ExitCaption = "NO";
    s.FirstCaption = "Yes!";
    s.SecondCaption = "Unsure";
    s.ThirdCaption = "Duh!";
    s.RunCommand = "notepad readme.txt";
    for (auto& f : s.Fonts) f.Size = 8;
    return s;
}

// The joke's parts before any step: for flows that set the windows up first.
struct Parts {
    explicit Parts(JokeSettings s = Sample()) : settings(std::move(s)), screen(settings, program, dialog, backdrop) {}
    JokeSettings settings;
    FakeProgram program;
    FakeDialog dialog;
    FakeBackdrop backdrop;
    JokeScreen screen;
};

// The joke past its first paints.
struct Joke : Parts {
    explicit Joke(JokeSettings s = Sample()) : Parts(std::move(s)) {
        screen.DialogCreate();
        screen.BackdropCreate();
        screen.DialogPainted();
        screen.BackdropPainted();
    }
    Point At(ControlId b) { return backdrop.buttons[b].place; }
};

KeyPress Char(char32_t c, bool alt = false, bool ctrl = false) {
    KeyPress k;
    k.kind = KeyPress::Kind::Character;
    k.character = c;
    k.alt = alt;
    k.ctrl = ctrl;
    return k;
}

}  // namespace

// A window manager whose frame makes the dialog's outer size another than
// designed is asked to fit it; the photograph waits for its answer, or for
// the patience to run out.
TEST(JokeFlow, TheDialogIsPhotographedOnlyInItsDesignedSizeOrAfterPatience) {
    for (const bool answered : {true, false}) {
        Parts j;
        j.dialog.bounds = {285, 290, 455, 208};  // framed after mapping
        j.screen.DialogCreate();
        j.screen.BackdropCreate();
        j.screen.DialogPainted();
        EXPECT_EQ(j.dialog.fits, std::vector<Size>{(Size{453, 188})});
        EXPECT_EQ(j.dialog.patience, kFitPatienceMs);
        j.screen.DialogPainted();  // a paint before the answer: still waiting, asked once
        EXPECT_EQ(j.dialog.fits.size(), 1u);
        EXPECT_TRUE(j.backdrop.photographs.empty());
        if (answered) {
            j.dialog.bounds = {285, 290, 453, 188};
            j.screen.DialogResized();  // judged by the paint it asks for
            EXPECT_EQ(j.dialog.repaints, 1);
            // It keeps its place for a few frames first.
            for (int check = 0; check < kQuietChecks; ++check) j.screen.DialogPainted();
            EXPECT_EQ(j.dialog.checksAsked, kQuietChecks);
            EXPECT_TRUE(j.backdrop.photographs.empty());
        } else {
            j.screen.FitPatienceOver();
            EXPECT_EQ(j.dialog.repaints, 1);
        }
        j.screen.DialogPainted();
        EXPECT_EQ(j.backdrop.photographs.size(), 1u) << answered;
        EXPECT_TRUE(j.backdrop.shown);
    }
}

// A manager that answers in steps (resized first, moved later, or a size
// still framed otherwise) is asked again, a few times at most.
TEST(JokeFlow, AnAnswerInAnotherSizeIsAskedAgainAFewTimes) {
    Parts j;
    j.dialog.bounds = {285, 270, 455, 210};
    j.screen.DialogCreate();
    j.screen.BackdropCreate();
    for (int answer = 0; answer < kMostFits + 2; ++answer) {
        j.screen.DialogPainted();
        j.dialog.bounds = {285, 270, 453, 188};
        j.screen.DialogResized();  // the designed size, not yet centred
    }
    EXPECT_EQ(j.dialog.fits.size(), std::size_t(kMostFits));
    EXPECT_TRUE(j.backdrop.photographs.empty());
    j.dialog.bounds = {285, 290, 453, 188};
    for (int check = 0; check <= kQuietChecks; ++check) j.screen.DialogPainted();
    EXPECT_EQ(j.backdrop.photographs.size(), 1u);
}

// A window manager that frames the dialog after its first paint: its outer
// bounds count only once it is framed.
TEST(JokeFlow, TheDialogIsJudgedOnlyOnceFramed) {
    Parts j;
    j.dialog.framed = false;  // the designed bounds, but only as long as it has no frame
    j.screen.DialogCreate();
    j.screen.BackdropCreate();
    j.screen.DialogPainted();
    EXPECT_TRUE(j.backdrop.photographs.empty());
    EXPECT_TRUE(j.dialog.fits.empty());
    j.dialog.framed = true;
    j.screen.DialogPainted();
    EXPECT_EQ(j.backdrop.photographs.size(), 1u);
}

// A fitted dialog moved by a late answer to an older request, in the frames
// it must keep its place, is judged afresh and asked again.
TEST(JokeFlow, AFittedDialogMovedLaterIsAskedAgain) {
    Parts j;
    j.dialog.bounds = {284, 270, 455, 212};
    j.screen.DialogCreate();
    j.screen.BackdropCreate();
    j.screen.DialogPainted();
    j.dialog.bounds = {285, 290, 453, 188};
    j.screen.DialogResized();
    j.screen.DialogPainted();
    j.dialog.bounds = {285, 290, 455, 212};  // the older request carried out now
    j.screen.DialogResized();
    for (int check = 0; check <= kQuietChecks; ++check) j.screen.DialogPainted();
    EXPECT_EQ(j.dialog.fits.size(), 2u);
    EXPECT_TRUE(j.backdrop.photographs.empty());
    j.dialog.bounds = {285, 290, 453, 188};
    j.screen.DialogResized();
    j.screen.DialogPainted();
    j.screen.FitPatienceOver();  // the patience ends the keeping of its place
    j.screen.DialogPainted();
    EXPECT_EQ(j.backdrop.photographs.size(), 1u);
}

// Where a compositor draws the screen, the placed, active dialog is
// photographed once the screen shows it as painted, checked again every
// frame, or once its own patience is over; a screen that shows it at once
// costs no check.
TEST(JokeFlow, ACompositorIsWaitedForUntilTheScreenShowsTheDialog) {
    for (const bool shows : {true, false}) {
        Parts j;
        j.dialog.shownAsPainted = false;
        j.screen.DialogCreate();
        j.screen.BackdropCreate();
        j.screen.DialogPainted();
        j.screen.DialogPainted();  // the check after a frame: still fading in
        EXPECT_EQ(j.dialog.showPatience, kShowPatienceMs);
        EXPECT_EQ(j.dialog.checksAsked, 2);
        EXPECT_TRUE(j.backdrop.photographs.empty());
        if (shows) {
            j.dialog.shownAsPainted = true;
            j.screen.DialogPainted();
            j.screen.ShowPatienceOver();  // too late to matter
        } else {
            j.screen.ShowPatienceOver();
            EXPECT_EQ(j.dialog.repaints, 1);
            j.screen.DialogPainted();
        }
        EXPECT_EQ(j.backdrop.photographs.size(), 1u) << shows;
        EXPECT_EQ(j.dialog.checksAsked, 2);
    }
    Joke j;  // nothing composites
    EXPECT_EQ(j.dialog.checksAsked, 0);
    EXPECT_EQ(j.dialog.showPatience, 0);
}

TEST(JokeFlow, AWindowManagerThatActivatesLaterIsWaitedForWithTheSamePatience) {
    for (const bool activated : {true, false}) {
        Parts j;
        j.dialog.active = false;
        j.screen.DialogCreate();
        j.screen.BackdropCreate();
        j.screen.DialogPainted();  // in its designed size, not yet active
        EXPECT_TRUE(j.dialog.fits.empty());
        EXPECT_EQ(j.dialog.patience, kActivationPatienceMs);
        EXPECT_TRUE(j.backdrop.photographs.empty());
        if (activated) {
            j.dialog.active = true;
            j.screen.DialogActivated();
            EXPECT_EQ(j.dialog.repaints, 1);  // the caption's new look, photographed by the next paint
            j.screen.FitPatienceOver();       // too late to matter
            EXPECT_EQ(j.dialog.repaints, 1);
        } else {
            j.screen.FitPatienceOver();
            EXPECT_EQ(j.dialog.repaints, 1);
        }
        j.screen.DialogPainted();
        EXPECT_EQ(j.backdrop.photographs.size(), 1u) << activated;
        j.screen.DialogActivated();  // later activations change nothing
        EXPECT_EQ(j.dialog.repaints, 1);
    }
}

TEST(JokeFlow, TheBackdropIsShownOnlyWhenItIsNot) {
    Joke j;
    EXPECT_EQ(j.backdrop.showings, 1);
    j.screen.DialogPainted();
    EXPECT_EQ(j.backdrop.showings, 1);  // no effect when it already is
    j.backdrop.shown = false;           // minimised, then restored
    j.screen.DialogPainted();
    EXPECT_EQ(j.backdrop.showings, 2);
    EXPECT_EQ(j.backdrop.photographs.size(), 1u);
}

// Whichever paint comes first, the backdrop's or a control's, does the first
// paint's work, once.
TEST(JokeFlow, AControlPaintingFirstDoesTheFirstPaintsWork) {
    Parts j;
    j.screen.DialogCreate();
    j.screen.BackdropCreate();
    j.screen.DialogPainted();
    j.screen.BackdropControlPainting();
    EXPECT_TRUE(j.backdrop.buttons[jostl::backdrop::ButtonA].shown);
    EXPECT_EQ(j.backdrop.buttons[jostl::backdrop::ExitButton].caption, "&NO");
    EXPECT_EQ(j.backdrop.paints, 1);
    j.screen.BackdropControlPainting();
    EXPECT_EQ(j.backdrop.paints, 1);
    j.screen.BackdropPainted();
    EXPECT_EQ(j.backdrop.paints, 2);
}

TEST(JokeFlow, TheFirstPaintsPhotographPlaceAndCaptionEverything) {
    Joke j;
    EXPECT_EQ(j.dialog.caption, "Intelligence Test");
    EXPECT_EQ(j.program.title, "Intelligence Test");
    EXPECT_EQ(j.backdrop.photographs, std::vector<bool>{true});  // with the other monitors
    EXPECT_TRUE(j.backdrop.shown);
    EXPECT_TRUE(j.dialog.hidden);
    EXPECT_TRUE(j.backdrop.exitDefault);
    EXPECT_EQ(j.program.frozenShown, 1);
    // Relative to the dialog at (285, 290): 10, 115, 220 and 368 across, 148 down.
    EXPECT_EQ(j.At(jostl::backdrop::ButtonA), (Point{295, 438}));
    EXPECT_EQ(j.At(jostl::backdrop::ButtonB), (Point{400, 438}));
    EXPECT_EQ(j.At(jostl::backdrop::ButtonC), (Point{505, 438}));
    EXPECT_EQ(j.At(jostl::backdrop::ExitButton), (Point{653, 438}));
    EXPECT_EQ(j.backdrop.buttons[jostl::backdrop::ExitButton].caption, "&NO");
    EXPECT_EQ(j.backdrop.buttons[jostl::backdrop::ButtonB].caption, "&Unsure");
    EXPECT_EQ(j.backdrop.lines[0], (Rect{293, 320, 437, 16}));
    EXPECT_EQ(j.backdrop.lines[6], (Rect{293, 416, 437, 16}));

    // Later paints and a restored dialog repaint; nothing is taken or set up again.
    j.backdrop.buttons[jostl::backdrop::ButtonA].place = {1, 1};
    j.screen.DialogPainted();
    j.screen.BackdropPainted();
    EXPECT_EQ(j.backdrop.photographs.size(), 1u);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonA), (Point{1, 1}));
    EXPECT_EQ(j.backdrop.paints, 2);
    EXPECT_EQ(j.program.frozenShown, 1);
}

TEST(JokeFlow, ThePointerOverAButtonVisitsItsTableInOrderAndWrapsAfter32) {
    Joke j;
    const JumpTable& a = j.screen.Tables()[ButtonA];
    EXPECT_EQ(a[0], (Point{295, 388}));  // A[1]: 2 button heights above home
    EXPECT_EQ(a[2], (Point{25, 92}));    // A[3] on a 1024 x 768 screen
    for (int k = 0; k < kJumpPlaces; ++k) {
        j.screen.ButtonMouseMove(jostl::backdrop::ButtonA);
        ASSERT_EQ(j.At(jostl::backdrop::ButtonA), a[k]) << k;
    }
    j.screen.ButtonMouseMove(jostl::backdrop::ButtonA);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonA), a[0]);
    // Each button keeps its own cursor.
    j.screen.ButtonMouseMove(jostl::backdrop::ButtonB);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonB), j.screen.Tables()[ButtonB][0]);
    j.screen.ButtonMouseMove(jostl::backdrop::ButtonC);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonC), j.screen.Tables()[ButtonC][0]);
    // Quit stays where it is, and moves no joke button's cursor on.
    const Point exit = j.At(jostl::backdrop::ExitButton);
    j.screen.ButtonMouseMove(jostl::backdrop::ExitButton);
    EXPECT_EQ(j.At(jostl::backdrop::ExitButton), exit);
    j.screen.ButtonMouseMove(jostl::backdrop::ButtonB);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonB), j.screen.Tables()[ButtonB][1]);
}

TEST(JokeFlow, KeysClickTheirButtons) {
    struct Row {
        const char* what;
        KeyPress key;
        std::optional<ControlId> hidden;  // the joke button the key hides
        int terminated;
    };
    KeyPress enter;
    enter.kind = KeyPress::Kind::Enter;
    KeyPress shiftEnter = enter;
    shiftEnter.shift = true;
    const Row rows[] = {
        {"u", Char(U'u'), jostl::backdrop::ButtonB, 0},
        {"Alt+U", Char(U'U', true), jostl::backdrop::ButtonB, 0},
        {"Ctrl+U", Char(U'u', false, true), std::nullopt, 0},
        {"y", Char(U'y'), jostl::backdrop::ButtonA, 0},
        {"x", Char(U'x'), std::nullopt, 0},
        {"Enter", enter, std::nullopt, 1},
        {"Shift+Enter", shiftEnter, std::nullopt, 0},
        {"n", Char(U'n'), std::nullopt, 1},  // Quit's own accelerator
    };
    for (const Row& row : rows) {
        Joke j;
        j.screen.KeyPressed(row.key);
        for (ControlId b : {jostl::backdrop::ButtonA, jostl::backdrop::ButtonB, jostl::backdrop::ButtonC})
            EXPECT_EQ(j.backdrop.buttons[b].shown, row.hidden != b) << row.what;
        EXPECT_EQ(j.program.terminated, row.terminated) << row.what;
        EXPECT_EQ(j.program.started.size(), std::size_t(row.terminated)) << row.what;
    }
}

TEST(JokeFlow, QuitStartsTheCommandOnceAndAHiddenButtonTakesNoKey) {
    Joke j;
    j.screen.ButtonClick(jostl::backdrop::ExitButton);
    EXPECT_EQ(j.program.started, std::vector<std::string>{"notepad readme.txt"});
    EXPECT_EQ(j.program.terminated, 1);

    JokeSettings none = Sample();
    none.RunCommand.clear();
    Joke k(none);
    EXPECT_TRUE(k.screen.KeyPressed(Char(U'u')));
    EXPECT_FALSE(k.screen.KeyPressed(Char(U'u')));  // Unsure is hidden now
    k.screen.ButtonClick(jostl::backdrop::ExitButton);
    EXPECT_TRUE(k.program.started.empty());
    EXPECT_EQ(k.program.terminated, 1);
}

TEST(JokeFlow, OnlyClicksOutsideTheDialogMinimise) {
    Joke j;
    const struct {
        std::int32_t x, y;
        int minimised;
    } rows[] = {{286, 291, 0}, {300, 300, 0}, {737, 477, 0}, {285, 300, 1}, {300, 290, 1}, {738, 300, 1}, {10, 10, 1}};
    int expected = 0;
    for (const auto& r : rows) {
        j.screen.MouseDown(r.x, r.y);
        expected += r.minimised;
        EXPECT_EQ(j.program.minimised, expected) << r.x << "," << r.y;
    }
}

TEST(JokeFlow, UncaptionedButtonsStayHidden) {
    JokeSettings s = Sample();
    s.SecondCaption.clear();
    s.ThirdCaption = "Maybe";
    Joke j(s);
    EXPECT_TRUE(j.backdrop.buttons[jostl::backdrop::ButtonA].shown);
    EXPECT_FALSE(j.backdrop.buttons[jostl::backdrop::ButtonB].shown);
    EXPECT_TRUE(j.backdrop.buttons[jostl::backdrop::ButtonC].shown);
    EXPECT_EQ(j.At(jostl::backdrop::ButtonC), (Point{505, 438}));  // its home place all the same
}

TEST(JokeFlow, LargeFontsPushLaterLinesDown) {
    JokeSettings s = Sample();
    s.Fonts[0].Size = 24;
    Joke j(s);
    EXPECT_EQ(j.backdrop.points[0], 24);
    EXPECT_EQ(j.backdrop.lines[1].top, 320 + 48);  // 24 points drawn 48 high here
}

TEST(JokeFlow, TheConfigurationWayHandsOverToTheEditor) {
    JokeSettings s = Sample();
    s.ConfigMode = true;
    Joke j(s);
    EXPECT_EQ(j.backdrop.photographs, std::vector<bool>{false});  // no other monitor frozen
    EXPECT_TRUE(j.dialog.hidden);
    EXPECT_FALSE(j.backdrop.shown);
    EXPECT_EQ(j.program.editorShown, 1);
    EXPECT_EQ(j.program.frozenShown, 0);
    EXPECT_EQ(j.backdrop.paints, 0);
}

TEST(JokeFlow, ADialogDrawnOnThePictureStartsTheJokeOrTheEditor) {
    for (bool configMode : {false, true}) {
        JokeSettings s = Sample();
        s.ConfigMode = configMode;
        Parts j(s);
        j.screen.DialogCreate();
        j.screen.BackdropCreate();
        j.screen.DialogDrawnOnPicture();
        EXPECT_EQ(j.backdrop.photographs.size(), configMode ? 0u : 1u) << configMode;
        EXPECT_EQ(j.backdrop.shown, !configMode) << configMode;
        EXPECT_EQ(j.program.editorShown, configMode ? 1 : 0) << configMode;
    }
}
