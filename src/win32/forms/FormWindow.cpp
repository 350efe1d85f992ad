#include "forms/FormWindow.h"

#include <algorithm>
#include <string>

#include <commctrl.h>

#include "app/Application.h"
#include "base/Win32Text.h"
#include "forms/Controls.h"

using jostl::ControlDesign;
using jostl::FontDesign;

namespace {

// Above the ids the dialog manager gives a meaning (IDOK, IDCANCEL, …).
constexpr int kFirstCommandId = 100;

// The cancel button answers Escape: the dialog manager sends IDCANCEL.
int CommandId(const ControlDesign& control) {
    return control.isCancel ? IDCANCEL : kFirstCommandId + control.id.index;
}

DWORD StyleOf(const jostl::FormDesign& form) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    switch (form.frame) {
        case jostl::FrameKind::None: break;
        case jostl::FrameKind::Sizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
        case jostl::FrameKind::Single: style |= WS_CAPTION; break;
    }
    if (form.closeBox) style |= WS_SYSMENU;
    return style;
}

RECT ToRECT(const jostl::Rect& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

}  // namespace

// Sizes are whole points, as the designer keeps them: 11 pixels at 96 dpi is
// 8 points, which is 13 pixels at 120 dpi (not 11 × 1.25).
LOGFONTW DesignedFont(const FontDesign& font, jostl::Scale scale) {
    LOGFONTW lf{};
    const int points = MulDiv(font.pixels, 72, jostl::kDesignedDpi);
    lf.lfHeight = -MulDiv(points, scale.dpi, 72);
    lf.lfWeight = font.bold ? FW_BOLD : FW_DONTCARE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    const std::wstring face = Widen(font.face).substr(0, LF_FACESIZE - 1);
    face.copy(lf.lfFaceName, face.size());
    return lf;
}

FormWindow::~FormWindow() {
    for (auto& [design, font] : fonts_) DeleteObject(font);
}

void FormWindow::CreateForm(HWND owner) {
    const jostl::Size designed = design_.size;
    CreateDialogClass(Widen(design_.caption).c_str(), StyleOf(design_), WS_EX_CONTROLPARENT,
                      {0, 0, designed.width, designed.height}, owner);
    // Made where it stands at 100 %, then sized for that monitor's density.
    scale_ = ScaleOf(hwnd_);
    RECT outer = ToRECT(scale_(jostl::Rect{0, 0, designed.width, designed.height}));
    if (!design_.outerSize) {
        AdjustWindowRectExForDpi(&outer, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                                 DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), UINT(scale_.dpi));
    }
    // Where a window opens is the joke's or the editor's to say.
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (const ControlDesign& d : design_.controls) {
        const ControlArgs args{.parent = hwnd_,
                               .design = &d,
                               .bounds = ToRECT(scale_(d.bounds)),
                               .commandId = CommandId(d),
                               .font = FontFor(d.font),
                               .drawn = DrawsItself(d)};
        controls_.push_back(CreateControl(args));
        colours_.push_back(d.colour);
        // Enter clicks it, also while another push button had the keyboard.
        if (d.isDefault) SendMessageW(hwnd_, DM_SETDEFID, WPARAM(args.commandId), 0);
    }
    AddHints();
    // Without an active control the first tab stop has the keyboard from the
    // start, as the dialog manager gives it: once the window is first
    // activated. Taken now, it would activate the hidden window and take the
    // keyboard from a shown one.
    if (design_.activeControl < 0) {
        if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) {
            if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(first, EM_SETSEL, 0, -1);
            firstFocus_ = first;
        }
    }
}

std::optional<jostl::ControlId> FormWindow::ControlOf(HWND control) const {
    const auto found = std::find(controls_.begin(), controls_.end(), control);
    if (!control || found == controls_.end()) return std::nullopt;
    return jostl::ControlId{design_.form, std::uint8_t(found - controls_.begin())};
}

HFONT FormWindow::FontFor(const FontDesign& font) {
    for (const auto& [design, made] : fonts_) {
        if (design == font) return made;
    }
    const LOGFONTW lf = DesignedFont(font, scale_);
    fonts_.emplace_back(font, CreateFontIndirectW(&lf));
    return fonts_.back().second;
}

void FormWindow::SetScale(jostl::Scale scale) {
    scale_ = scale;
    for (auto& [design, font] : fonts_) DeleteObject(font);
    fonts_.clear();
    for (std::size_t c = 0; c < controls_.size(); ++c)
        SendMessageW(controls_[c], WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(design_.controls[c].font)), TRUE);
}

// A button in a font or text colour of its own: a themed button would leave
// no room for a small caption, nor take a colour for it.
bool FormWindow::DrawsItself(const ControlDesign& d) const {
    return d.kind == jostl::ControlKind::Button &&
           (d.font != design_.font || d.textColour != jostl::SystemColour::Default);
}

void FormWindow::SetColour(jostl::ControlId control, jostl::SystemColour colour) {
    colours_[control.index] = colour;
    InvalidateRect(Control(control), nullptr, TRUE);
}

void FormWindow::FocusActiveControl() {
    if (design_.activeControl >= 0) SetFocus(controls_[std::size_t(design_.activeControl)]);
}

// Only the hints the design shows; a window without any has no tooltip window.
void FormWindow::AddHints() {
    HWND tips = nullptr;
    for (std::size_t c = 0; c < controls_.size(); ++c) {
        const ControlDesign& d = design_.controls[c];
        if (!d.hintShown) continue;
        if (!tips) {
            tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   Application::Instance(), nullptr);
        }
        std::wstring hint = Widen(d.hint);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[c]);
        tool.lpszText = hint.data();
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN: {
            const auto control = ControlOf(reinterpret_cast<HWND>(lParam));
            if (!control) return false;
            const jostl::SystemColour colour = colours_[control->index];
            if (colour == jostl::SystemColour::Default) return false;
            const int back = SystemColourIndex(colour, COLOR_WINDOW);
            const int text = SystemColourIndex(jostl::DesignOf(*control).textColour,
                                               back == COLOR_INFOBK ? COLOR_INFOTEXT : COLOR_WINDOWTEXT);
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(back));
            SetTextColor(dc, GetSysColor(text));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(back));
            return true;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) || !firstFocus_) return false;
            SetFocus(std::exchange(firstFocus_, nullptr));
            result = 0;
            return true;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            const auto control = ControlOf(item.hwndItem);
            if (!control || !DrawsItself(jostl::DesignOf(*control))) return false;
            Button::Draw(item, GetSysColor(SystemColourIndex(jostl::DesignOf(*control).textColour, COLOR_BTNTEXT)));
            result = TRUE;
            return true;
        }
    }
    return false;
}
