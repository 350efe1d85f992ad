#pragma once
// The four windows as designed: every control's kind, bounds, texts, font,
// colours and first state, written once. Each front end makes its native
// controls from these records (one place per control kind); the core's
// layouts and the views use the same ids and numbers.
#include <compare>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/Geometry.h"

namespace jostl {

enum class Form : std::uint8_t {
    Dialog,    // TAnnoyForm: the real dialog, photographed
    Backdrop,  // TBackgroundForm: the frozen screen with the lines and buttons
    Editor,    // TConfigForm
    Title,     // TTitleForm
};
constexpr int kForms = 4;

// A control of one of the four windows: its form and its place in that form's list.
struct ControlId {
    Form form = Form::Dialog;
    std::uint8_t index = 0;
    constexpr auto operator<=>(const ControlId&) const = default;
};

// The controls by their design names, one namespace per window.
namespace backdrop {
constexpr ControlId ExitButton{Form::Backdrop, 0};
constexpr ControlId ButtonA{Form::Backdrop, 1};
constexpr ControlId ButtonB{Form::Backdrop, 2};
constexpr ControlId ButtonC{Form::Backdrop, 3};
// Line n (0 based) is Label(n + 1).
constexpr ControlId Label(int line) { return {Form::Backdrop, std::uint8_t(4 + line)}; }
// The buttons in the order a key looks for the one it clicks.
constexpr ControlId kButtons[] = {ExitButton, ButtonA, ButtonB, ButtonC};
constexpr int kCount = 11;
}  // namespace backdrop

namespace editor {
constexpr ControlId eCaption1{Form::Editor, 0};
// Line edit n (0 based) is eCaption(n + 1).
constexpr ControlId eCaption(int line) { return {Form::Editor, std::uint8_t(line)}; }
constexpr ControlId eCaption7{Form::Editor, 6};
constexpr ControlId cbFirst{Form::Editor, 7};
constexpr ControlId eFirst{Form::Editor, 8};
constexpr ControlId cbSecond{Form::Editor, 9};
constexpr ControlId eSecond{Form::Editor, 10};
constexpr ControlId cbThird{Form::Editor, 11};
constexpr ControlId eThird{Form::Editor, 12};
constexpr ControlId eExit{Form::Editor, 13};
constexpr ControlId bTitle{Form::Editor, 14};
constexpr ControlId bSave{Form::Editor, 15};
constexpr ControlId ButtonA{Form::Editor, 16};
constexpr ControlId ButtonB{Form::Editor, 17};
constexpr ControlId ButtonC{Form::Editor, 18};
constexpr ControlId ExitButton{Form::Editor, 19};
constexpr int kCount = 20;
// The edits of the buttons' captions, which light up while they have the keyboard.
constexpr ControlId kCaptionEdits[] = {eFirst, eSecond, eThird, eExit};
constexpr bool IsCaptionEdit(ControlId c) {
    for (ControlId edit : kCaptionEdits) {
        if (edit == c) return true;
    }
    return false;
}
}  // namespace editor

namespace title {
constexpr ControlId eGetTitle{Form::Title, 0};
constexpr ControlId bOK{Form::Title, 1};
constexpr int kCount = 2;
}  // namespace title

enum class ControlKind : std::uint8_t {
    Label,     // one line of text, opaque, vertically centred, "&" marks the accelerator
    Button,    // a push button
    Edit,      // a single-line edit of fixed height
    CheckBox,  // a check box without caption
};

// The system colours the designed windows name.
enum class SystemColour : std::uint8_t {
    Default,  // the kind's own
    BtnFace,
    WindowText,
    ScrollBar,
    InfoBk,
    InactiveCaption,
};

struct FontDesign {
    std::string_view face = "MS Sans Serif";
    std::int32_t pixels = 11;  // character height in pixels at 96 dpi
    bool bold = false;
    bool operator==(const FontDesign&) const = default;
};

struct ControlDesign {
    ControlId id;
    std::string_view name;  // as the window resource names it
    ControlKind kind = ControlKind::Button;
    Rect bounds;            // in the window's client area, pixels at 96 dpi
    std::string_view text;  // caption, or an edit's first text
    std::string_view hint;  // empty for none
    bool hintShown = false;
    FontDesign font;
    SystemColour colour = SystemColour::Default;      // background
    SystemColour textColour = SystemColour::Default;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool border = true;   // edits: drawn with a border at all
    bool ctl3D = true;    // edits: the sunken 3-D look, else flat
    bool isDefault = false;  // the window's default button (Enter)
    bool isCancel = false;   // the window's cancel button (Escape)
    int tabOrder = -1;       // position in the Tab order; -1 for no tab stop
};

enum class FrameKind : std::uint8_t {
    None,      // borderless
    Sizeable,  // an ordinary sizeable frame with a caption bar
    Single,    // a fixed single border with a caption bar
};

struct FormDesign {
    Form form;
    std::string_view className;  // TAnnoyForm, …
    // The window's designed size: the outer size where `outerSize`, else the client area.
    Size size;
    bool outerSize = true;
    std::string_view caption;  // empty where a creation handler sets it
    FrameKind frame = FrameKind::Sizeable;
    bool closeBox = false;     // the system menu with a close box, nothing else
    bool centred = false;      // opens centred on the screen
    SystemColour colour = SystemColour::BtnFace;
    FontDesign font;
    int activeControl = -1;  // index of the control with the keyboard at first; -1 for none
    // Top first: a control lies over the ones after it where they overlap.
    // The Tab order runs through the list's tab stops in the same order.
    std::span<const ControlDesign> controls;
};

const FormDesign& DesignOf(Form form);
const ControlDesign& DesignOf(ControlId control);

// A shorthand for the numbers the layouts start from.
inline Rect DesignedBounds(ControlId control) { return DesignOf(control).bounds; }

// The face a joke's font name stands for. "MS San Serif", the files' own
// spelling of the default face, is "MS Sans Serif": a font mapper asked for
// the misspelt name would pick some wider face, and the designed lines would
// no longer fit.
std::string_view DesignedFace(std::string_view face);

}  // namespace jostl
