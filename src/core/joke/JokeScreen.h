#pragma once
// The joke screen: what it decides alike on every platform (the sequence from
// the dialog's paint to the live buttons, the jumps, which key clicks which
// button, which clicks minimise, Quit) in JokeScreen, which drives the windows
// through their views. The windows only carry it out.
#include <array>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/JokeSettings.h"
#include "JumpTables.h"
#include "forms/KeyPress.h"
#include "forms/Views.h"

namespace jostl {

// How long a window manager may take to apply the dialog's fitted size.
constexpr int kFitPatienceMs = 2000;
// How long it may take to activate the dialog. One that activates new windows
// does so within milliseconds; one that does not (a strict prevention of focus
// stealing) must not hold up the joke.
constexpr int kActivationPatienceMs = 250;
// How long a compositor may take to show the finished dialog once it is
// placed and active: a fading one takes a few hundred milliseconds, one on
// software rendering some more. One that never shows it must not hold up the
// joke.
constexpr int kShowPatienceMs = 1500;
// How often a window manager is asked to fit the dialog: one that places the
// frame in a second step gets a second request.
constexpr int kMostFits = 3;
// How many checks, a frame apart, a fitted dialog must keep its place.
constexpr int kQuietChecks = 5;

constexpr int kScreenButtons = int(std::size(backdrop::kButtons));

struct JokeCaptions {
    std::string Exit;                           // "&" + ExitCaption, cut to 255 characters
    std::array<std::string, kJokeButtons> Joke;  // "&" + each joke caption
    std::array<bool, kJokeButtons> Shown;        // the first always; the others when captioned
};

// The leading "&" makes a caption's first character its accelerator; a
// caption that itself starts with "&" shows it, because "&&" is a literal "&".
JokeCaptions CaptionsFor(const JokeSettings& settings);

// The character a caption marks with a single "&", lower-cased; none when no
// character is marked.
std::optional<char32_t> AcceleratorOf(std::string_view caption);

struct ButtonState {
    std::string_view caption;
    bool clickable = false;  // shown and enabled
};

// Enter alone clicks the default button, Quit. A character, plain, with Shift
// or with Alt (with Ctrl only as AltGr, Ctrl and Alt together), clicks the
// first clickable button whose caption marks it, regardless of case.
// Anything else clicks nothing.
std::optional<ControlId> ButtonForKey(const KeyPress& key, const std::array<ButtonState, kScreenButtons>& buttons);

// A click on the backdrop minimises the program unless it lies strictly inside
// the dialog's outer rectangle (its caption bar included, its edges not).
bool ClickMinimises(const Rect& dialog, std::int32_t x, std::int32_t y);

// The joke's behaviour; each window handler forwards here in one line.
class JokeScreen {
public:
    JokeScreen(const JokeSettings& settings, ProgramView& program, DialogView& dialog, BackdropView& backdrop);

    // TAnnoyForm's creation handler.
    void DialogCreate();
    // TBackgroundForm's creation handler.
    void BackdropCreate();
    // Every paint of the dialog window, once that paint has reached the
    // screen. The first one in the designed outer size and place photographs
    // it: only then is its place final. A window manager's frame is known only once
    // the window is on the screen, so a dialog framed otherwise is fitted
    // first. A manager that activates windows later than they are shown is
    // waited for too, so the caption is photographed as the active one's.
    // Both with patience for a manager that never answers (a tiling one):
    // then it is photographed as it is. Where a compositor draws the screen,
    // the photograph waits, with its own patience, until the screen shows the
    // dialog as painted.
    void DialogPainted();
    // The dialog's size or place changed: a window manager's answer to the fitting.
    void DialogResized();
    // The dialog became the active window.
    void DialogActivated();
    void FitPatienceOver();
    void ShowPatienceOver();
    // Where the screen was photographed before any window, the dialog is never
    // shown: what its first paint would start. The editor needs no picture.
    void DialogDrawnOnPicture();
    // Every paint of the backdrop.
    void BackdropPainted();
    // One of the backdrop's controls is about to paint. Where they have
    // windows of their own, painted in no fixed order, whichever paint comes
    // first does the first paint's work, so no button is ever seen before it.
    void BackdropControlPainting();
    // A mouse move over one of the backdrop's buttons: a joke button jumps,
    // Quit stays.
    void ButtonMouseMove(ControlId button);
    void ButtonClick(ControlId button);
    // Enter or an accelerator key: true when it clicked a button.
    bool KeyPressed(const KeyPress& key);
    // A press of any mouse button on the backdrop itself, in its coordinates.
    void MouseDown(std::int32_t x, std::int32_t y);

    const Rect& Dialog() const { return dialog_; }
    const HomePlaces& HomePos() const { return home_; }
    const JumpTables& Tables() const { return jumpTables_; }

private:
    bool DesignedPlace() const;
    bool DialogPlaced();
    // Placed and active, or waited for long enough.
    bool DialogReady();
    // On the screen as painted, or waited for long enough.
    bool DialogShown();
    void TakeDesktop();
    void SetUpLines(Scale scale);
    void FirstPaintSetup();
    void SetCaption(ControlId button, const std::string& caption);
    void Show(ControlId button, bool shown);

    const JokeSettings& settings_;
    ProgramView& program_;
    DialogView& dialogView_;
    BackdropView& backdrop_;
    bool desktopTaken_ = false;
    enum class Fit { NotAsked, Asked, Done } fit_ = Fit::NotAsked;
    int fits_ = 0;
    int quietChecks_ = 0;
    bool patienceStarted_ = false;
    bool patienceOver_ = false;
    bool showPatienceStarted_ = false;
    bool showPatienceOver_ = false;
    bool firstPaintPending_ = false;
    bool backdropPainted_ = false;
    Rect dialog_;
    std::optional<std::int32_t> clientTop_;
    HomePlaces home_;
    JumpTables jumpTables_{};
    std::array<JumpCursor, kJokeButtons> jumpIndex_;
    // What keys are matched against: the captions given and what is shown.
    std::array<std::string, kScreenButtons> captions_;
    std::array<bool, kScreenButtons> shown_;
};

}  // namespace jostl
