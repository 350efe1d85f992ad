#include "JokeScreen.h"

#include "DialogFrame.h"
#include "DialogLayout.h"
#include "base/StartupMarks.h"
#include "base/Text.h"

namespace jostl {

JokeCaptions CaptionsFor(const JokeSettings& s) {
    JokeCaptions c;
    c.Exit = CutChars("&" + s.ExitCaption, kTextLimit);
    c.Joke = {"&" + s.FirstCaption, "&" + s.SecondCaption, "&" + s.ThirdCaption};
    c.Shown = {true, !s.SecondCaption.empty(), !s.ThirdCaption.empty()};
    return c;
}

std::optional<char32_t> AcceleratorOf(std::string_view caption) {
    for (std::size_t i = caption.find('&'); i != std::string_view::npos; i = caption.find('&', i)) {
        if (i + 1 >= caption.size()) return std::nullopt;
        if (caption[i + 1] != '&') return LowerChar(CharAt(caption, i + 1));
        i += 2;
    }
    return std::nullopt;
}

std::optional<ControlId> ButtonForKey(const KeyPress& key, const std::array<ButtonState, kScreenButtons>& buttons) {
    if (key.kind == KeyPress::Kind::Enter) {
        if (!key.NoModifiers()) return std::nullopt;
        return jostl::backdrop::ExitButton;
    }
    if (key.kind != KeyPress::Kind::Character || key.CommandHeld()) return std::nullopt;
    const char32_t wanted = LowerChar(key.character);
    for (int b = 0; b < kScreenButtons; ++b) {
        if (!buttons[b].clickable) continue;
        if (AcceleratorOf(buttons[b].caption) == wanted) return backdrop::kButtons[b];
    }
    return std::nullopt;
}

bool ClickMinimises(const Rect& dialog, std::int32_t x, std::int32_t y) { return !StrictlyInside(dialog, x, y); }

}  // namespace jostl

namespace jostl {

namespace {

ControlId ScreenButtonOf(JokeButton button) { return backdrop::kButtons[int(button) + 1]; }

}  // namespace

JokeScreen::JokeScreen(const JokeSettings& settings, ProgramView& program, DialogView& dialog, BackdropView& backdrop)
    : settings_(settings), program_(program), dialogView_(dialog), backdrop_(backdrop) {
    // As designed, until the first paint gives them the joke's.
    for (int b = 0; b < kScreenButtons; ++b) {
        captions_[b] = DesignOf(backdrop::kButtons[b]).text;
        shown_[b] = DesignOf(backdrop::kButtons[b]).visible;
    }
}

void JokeScreen::DialogCreate() {
    startup_marks::Mark("dialog_made");
    dialogView_.SetCaption(settings_.Title);
}

void JokeScreen::BackdropCreate() {
    startup_marks::Mark("backdrop_made");
    program_.SetTitle(settings_.Title);
    backdrop_.SetCaption(settings_.Title);
    firstPaintPending_ = true;
}

void JokeScreen::DialogPainted() {
    if (!desktopTaken_) {
        if (!DialogReady() || !DialogShown()) return;
        startup_marks::Mark("dialog");
        TakeDesktop();
        desktopTaken_ = true;
    }
    // No effect when it already is.
    if (!backdrop_.BackdropShown()) backdrop_.ShowBackdrop();
}

// Its designed size, centred on its screen.
bool JokeScreen::DesignedPlace() const {
    const Size screen = backdrop_.ScreenSize();
    return dialogView_.OuterBounds() == CentredDialog({0, 0, screen.width, screen.height}, dialogView_.LayoutScale());
}

bool JokeScreen::DialogPlaced() {
    if (fit_ == Fit::Done) return true;
    if (!dialogView_.Framed()) return false;
    if (DesignedPlace()) {
        fit_ = Fit::Done;
        return true;
    }
    if (fit_ == Fit::NotAsked && fits_ < kMostFits) {
        fit_ = Fit::Asked;
        ++fits_;
        dialogView_.FitOuterSize(DialogOuterSize(dialogView_.LayoutScale()));
    }
    return false;
}

bool JokeScreen::DialogReady() {
    if (patienceOver_) return true;
    if (DialogPlaced() && dialogView_.Activated()) {
        // A manager that had to be asked may still be carrying out an older
        // request: fitted, the dialog must keep its place for a moment.
        if (fits_ == 0 || quietChecks_ >= kQuietChecks) return true;
        ++quietChecks_;
        dialogView_.CheckShownSoon();
        return false;
    }
    if (!patienceStarted_) {
        patienceStarted_ = true;
        dialogView_.StartFitPatience(fit_ == Fit::Asked ? kFitPatienceMs : kActivationPatienceMs);
    }
    return false;
}

bool JokeScreen::DialogShown() {
    if (showPatienceOver_ || dialogView_.ShownAsPainted()) return true;
    if (!showPatienceStarted_) {
        showPatienceStarted_ = true;
        dialogView_.StartShowPatience(kShowPatienceMs);
    }
    dialogView_.CheckShownSoon();
    return false;
}

// Judged at the next paint: a manager may answer in more than one step, so
// one that is not yet the designed size is asked again.
void JokeScreen::DialogResized() {
    if (desktopTaken_ || fit_ == Fit::NotAsked || (fit_ == Fit::Done && fits_ == 0)) return;
    fit_ = Fit::NotAsked;
    quietChecks_ = 0;
    dialogView_.Repaint();
}

// The window manager draws the active caption as it activates: a new paint,
// flushed after that, photographs it.
void JokeScreen::DialogActivated() {
    if (!desktopTaken_ && fit_ == Fit::Done) dialogView_.Repaint();
}

void JokeScreen::FitPatienceOver() {
    if (desktopTaken_ || patienceOver_) return;
    // A fitted dialog that still keeps its place for a few frames is
    // photographed now: no wait outlasts the patience.
    if (fits_ == 0 && (fit_ == Fit::Done || DesignedPlace()) && dialogView_.Activated()) return;
    patienceOver_ = true;
    fit_ = Fit::Done;
    dialogView_.Repaint();
}

// Photographed as the screen shows it.
void JokeScreen::ShowPatienceOver() {
    if (desktopTaken_ || showPatienceOver_) return;
    showPatienceOver_ = true;
    dialogView_.Repaint();
}

void JokeScreen::DialogDrawnOnPicture() {
    if (settings_.ConfigMode) return program_.ShowEditor();
    DialogPainted();
}

// The steps that depend on the dialog's place run once it is on the screen:
// only then does a window manager's frame count in its outer bounds.
void JokeScreen::TakeDesktop() {
    dialog_ = dialogView_.OuterBounds();
    clientTop_ = dialogView_.ClientTop();
    const Scale scale = dialogView_.LayoutScale();
    const std::array<Size, kJokeButtons> sizes = {backdrop_.ButtonSize(jostl::backdrop::ButtonA),
                                                  backdrop_.ButtonSize(jostl::backdrop::ButtonB),
                                                  backdrop_.ButtonSize(jostl::backdrop::ButtonC)};
    home_ = ComputeHomePositions(dialog_, sizes, backdrop_.ButtonSize(jostl::backdrop::ExitButton), scale);
    const Size screen = backdrop_.ScreenSize();
    jumpTables_ = FillJumpTables(home_, dialog_, sizes, screen.width, screen.height, scale);
    // The editor needs no other monitor frozen.
    backdrop_.TakePhotograph(!settings_.ConfigMode);
    startup_marks::Mark("photograph");
    SetUpLines(scale);
    startup_marks::Mark("lines");
}

void JokeScreen::SetUpLines(Scale scale) {
    backdrop_.PlaceButton(jostl::backdrop::ExitButton, home_.exit);
    const auto& fonts = settings_.Fonts;
    // Per attribute, as the lines were always set up: names, then styles, then sizes.
    for (int n = 0; n < kLineCount; ++n) backdrop_.SetLineFace(n, fonts[n].Name);
    for (int n = 0; n < kLineCount; ++n) backdrop_.SetLineStyle(n, fonts[n].Style);
    for (int n = 0; n < kLineCount; ++n) {
        if (const auto points = LinePointSize(fonts[n].Size)) backdrop_.SetLinePoints(n, *points);
    }
    std::array<std::int32_t, kLineCount> heights{};
    for (int n = 0; n < kLineCount; ++n) {
        backdrop_.SetLineText(n, settings_.Lines[n]);
        heights[n] = backdrop_.LineHeight(n);
    }
    const auto places = StackLines(dialog_, heights, scale, clientTop_);
    for (int n = 0; n < kLineCount; ++n) backdrop_.PlaceLine(n, places[n]);
}

void JokeScreen::BackdropControlPainting() {
    if (!backdropPainted_) BackdropPainted();
}

void JokeScreen::BackdropPainted() {
    startup_marks::Mark("backdrop");
    backdropPainted_ = true;
    if (settings_.ConfigMode) {
        dialogView_.HideDialog();
        backdrop_.HideBackdrop();
        program_.ShowEditor();
        return;
    }
    backdrop_.PaintPicture();
    const bool first = firstPaintPending_;
    if (first) {
        FirstPaintSetup();
        firstPaintPending_ = false;
    }
    backdrop_.MakeExitDefault();
    if (first) program_.FrozenScreenShown();
}

void JokeScreen::FirstPaintSetup() {
    // The dialog lives on in the picture. Withdrawn, it cannot be raised over
    // the backdrop when the program is restored, and the program keeps one
    // task-bar entry.
    dialogView_.HideDialog();
    Show(jostl::backdrop::ButtonA, true);
    for (int b = ButtonA; b <= ButtonC; ++b) backdrop_.PlaceButton(ScreenButtonOf(JokeButton(b)), home_.joke[b]);
    const JokeCaptions captions = CaptionsFor(settings_);
    SetCaption(jostl::backdrop::ExitButton, captions.Exit);
    for (int b = ButtonA; b <= ButtonC; ++b) {
        const ControlId button = ScreenButtonOf(JokeButton(b));
        SetCaption(button, captions.Joke[b]);
        if (!captions.Shown[b]) Show(button, false);
    }
}

void JokeScreen::SetCaption(ControlId button, const std::string& caption) {
    captions_[button.index] = caption;
    backdrop_.SetButtonCaption(button, caption);
}

void JokeScreen::Show(ControlId button, bool shown) {
    shown_[button.index] = shown;
    backdrop_.ShowButton(button, shown);
}

void JokeScreen::ButtonMouseMove(ControlId button) {
    for (int b = ButtonA; b <= ButtonC; ++b) {
        if (button == ScreenButtonOf(JokeButton(b))) return backdrop_.PlaceButton(button, jumpIndex_[b].Next(jumpTables_[b]));
    }
}

void JokeScreen::ButtonClick(ControlId button) {
    if (button != jostl::backdrop::ExitButton) return Show(button, false);
    if (!settings_.RunCommand.empty()) program_.StartCommand(settings_.RunCommand);
    program_.Terminate();
}

bool JokeScreen::KeyPressed(const KeyPress& key) {
    std::array<ButtonState, kScreenButtons> states;
    for (int b = 0; b < kScreenButtons; ++b) states[b] = {captions_[b], shown_[b]};
    const std::optional<ControlId> target = ButtonForKey(key, states);
    if (!target) return false;
    ButtonClick(*target);
    return true;
}

void JokeScreen::MouseDown(std::int32_t x, std::int32_t y) {
    if (ClickMinimises(dialog_, x, y)) program_.Minimise();
}

}  // namespace jostl
