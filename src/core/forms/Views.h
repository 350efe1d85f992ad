#pragma once
// What the joke and the editor ask of their windows. Each front end implements
// these with its toolkit's calls; JokeScreen and ConfigEditor decide when and
// what. Controls are the ids of FormDesign.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FormDesign.h"
#include "settings/JokeSettings.h"
#include "base/Geometry.h"
#include "base/Scale.h"

namespace jostl {

// The application as a whole.
class ProgramView {
public:
    virtual ~ProgramView() = default;
    // The program's own title (the task bar's).
    virtual void SetTitle(std::string_view title) = 0;
    // All windows disappear; the task-bar entry stays.
    virtual void Minimise() = 0;
    // Starts a command line and forgets it; a failure to start is ignored.
    virtual void StartCommand(std::string_view commandLine) = 0;
    // Ends the event loop with exit code 0.
    virtual void Terminate() = 0;
    virtual void ShowEditor() = 0;
    // The frozen screen stands and its first paint's work is done (the joke
    // way only, once). Work nothing on the screen waits for, which the start
    // put off, is due once the paints this asked for are through.
    virtual void FrozenScreenShown() = 0;
};

// TAnnoyForm, the real dialog window.
class DialogView {
public:
    virtual ~DialogView() = default;
    virtual void SetCaption(std::string_view title) = 0;
    // The outer rectangle, frame included, in the backdrop's coordinates.
    virtual Rect OuterBounds() const = 0;
    // The dialog's place in the form the editor window is placed with.
    virtual Rect Placement() const = 0;
    virtual void HideDialog() = 0;
    // The density of the monitor the dialog opens on, where the toolkit
    // leaves the designed pixels to the program.
    virtual Scale LayoutScale() const { return {}; }
    // Asks for this outer size, frame included, at the dialog's designed
    // place. A window manager answers with a resize or a move, later, or never.
    virtual void FitOuterSize(Size outer) = 0;
    // JokeScreen::FitPatienceOver runs once this many milliseconds have passed.
    virtual void StartFitPatience(int milliseconds) = 0;
    virtual void Repaint() = 0;
    // The active window, with the caption a window manager draws for it; or
    // where nothing will activate it later than it was shown.
    virtual bool Activated() const { return true; }
    // Taken in by the window manager, in the frame it draws: until then its
    // outer bounds are not final. Always where none manages windows.
    virtual bool Framed() const { return true; }
    // The top of the client area, in the backdrop's coordinates, where the
    // window manager's frame makes it known.
    virtual std::optional<std::int32_t> ClientTop() const { return std::nullopt; }
    // Whether the screen shows the dialog as it was last painted, fully
    // opaque: always, unless a compositor draws the screen some frames after
    // its windows paint (and may fade them in).
    virtual bool ShownAsPainted() const { return true; }
    // JokeScreen::DialogPainted runs again after about one frame of the
    // screen; where the window has no such timer, after its next paint.
    virtual void CheckShownSoon() { Repaint(); }
    // JokeScreen::ShowPatienceOver runs once this many milliseconds have passed.
    virtual void StartShowPatience(int /*milliseconds*/) {}
};

// TBackgroundForm, the full-screen backdrop with the lines and buttons.
class BackdropView {
public:
    virtual ~BackdropView() = default;
    virtual void SetCaption(std::string_view title) = 0;
    // The dialog's screen, in the backdrop's pixels.
    virtual Size ScreenSize() const = 0;
    virtual Size ButtonSize(ControlId button) const = 0;
    // Photographs the screen with the dialog on it and sizes the backdrop to
    // the screen; the other monitors get frozen covers when asked.
    virtual void TakePhotograph(bool coverOtherMonitors) = 0;
    // Paints the photograph (and the covers' pictures) where they are exposed.
    virtual void PaintPicture() = 0;
    // Full screen, in front, with the keyboard.
    virtual void ShowBackdrop() = 0;
    // Whether it is: on the screen and not minimised.
    virtual bool BackdropShown() const = 0;
    virtual void HideBackdrop() = 0;

    virtual void PlaceButton(ControlId button, Point place) = 0;
    virtual void SetButtonCaption(ControlId button, std::string_view caption) = 0;
    virtual void ShowButton(ControlId button, bool shown) = 0;
    // Quit becomes the default button, the joke buttons not.
    virtual void MakeExitDefault() = 0;

    // Line n (0 based): its font, attribute by attribute, its text, and the
    // height of one text line in that font.
    virtual void SetLineFace(int line, std::string_view face) = 0;
    virtual void SetLineStyle(int line, FontStyleSet style) = 0;
    virtual void SetLinePoints(int line, std::int32_t points) = 0;
    virtual void SetLineText(int line, std::string_view text) = 0;
    virtual std::int32_t LineHeight(int line) const = 0;
    virtual void PlaceLine(int line, const Rect& bounds) = 0;
};

// TConfigForm, the editor.
class ConfigView {
public:
    virtual ~ConfigView() = default;
    virtual void SetCaption(std::string_view caption) = 0;
    // The width the layout works from, in the form PlaceWindow takes.
    virtual std::int32_t WindowWidth() const = 0;
    virtual void PlaceWindow(const Rect& bounds) = 0;
    // The density of the editor's monitor, where the toolkit leaves the
    // designed pixels to the program.
    virtual Scale LayoutScale() const { return {}; }
    virtual void Place(ControlId control, const Rect& bounds) = 0;
    virtual std::string Text(ControlId control) const = 0;
    virtual void SetText(ControlId control, std::string_view text) = 0;
    virtual bool Checked(ControlId box) const = 0;
    // Sets the check mark only: the core runs the click handler itself.
    virtual void SetChecked(ControlId box, bool checked) = 0;
    virtual void Show(ControlId control, bool shown) = 0;
    virtual void Enable(ControlId control, bool enabled) = 0;
    virtual void SetColour(ControlId edit, SystemColour colour) = 0;
    // The 3-D look: a sunken border when on, flat when off.
    virtual void SetCtl3D(ControlId edit, bool on) = 0;
    virtual void SelectAll(ControlId edit) = 0;
    virtual void Focus(ControlId control) = 0;
    // A message box with OK and Cancel; true for OK.
    virtual bool Confirm(std::string_view prompt, std::string_view caption) = 0;
    // The wait cursor while a long step runs.
    virtual void ShowBusy(bool busy) = 0;
};

// TTitleForm, the title dialog.
class TitleView {
public:
    virtual ~TitleView() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // The outer size, frame included, at the title dialog's scale (a window
    // manager may be asked for its frame).
    virtual Size OuterSize() = 0;
    // The primary screen's bounds, where the dialogs open.
    virtual Rect ScreenBounds() const = 0;
    // Shown at this outer place; returns once the dialog has closed.
    virtual void ShowModal(Point outer) = 0;
};

}  // namespace jostl
