/*
 * The Win32 side of the configuration window, for a shared editor that names controls by a
 * ControlId index. kIds maps each index to a dialog control id, and the methods here read, set,
 * show, place, focus and colour those controls for the editor. Create must run first: it stores
 * the editor, builds the dialog at its designed pixels, records the template font and its DPI, and
 * makes the fonts. Events come back through the click and focus handlers, the edit hook and
 * PreTranslate, which offers Enter and Escape to the editor before the dialog manager.
 * WM_DPICHANGED refits the fonts and layout.
 */
#include "ConfigUnit.h"

#include <commctrl.h>

#include "Application.h"
#include "Design.h"
#include "Resources.h"
#include "Win32Text.h"

using jostl::ControlId;
using C = jostl::ControlId;
namespace editor = jostl::editor;

namespace {

// By the controls' index.
constexpr int kIds[editor::kCount] = {
    IDC_ECAPTION1, IDC_ECAPTION2, IDC_ECAPTION3, IDC_ECAPTION4, IDC_ECAPTION5, IDC_ECAPTION6, IDC_ECAPTION7,
    IDC_CBFIRST,   IDC_EFIRST,    IDC_CBSECOND,  IDC_ESECOND,   IDC_CBTHIRD,   IDC_ETHIRD,    IDC_EEXIT,
    IDC_BTITLE,    IDC_BSAVE,     IDC_CONFIG_BUTTONA, IDC_CONFIG_BUTTONB, IDC_CONFIG_BUTTONC, IDC_CONFIG_EXITBUTTON,
};

// The four caption edits, in the order editColours_ is indexed.
constexpr ControlId kCaptionEdits[] = {editor::eFirst, editor::eSecond, editor::eThird, editor::eExit};
// Returns c's position in kCaptionEdits, or -1 for any other control.
int EditIndex(ControlId c) {
    for (int e = 0; e < 4; ++e) {
        if (kCaptionEdits[e] == c) return e;
    }
    return -1;
}
bool IsCaptionEdit(ControlId c) { return EditIndex(c) >= 0; }
// Relies on the seven line edits having consecutive indexes from eCaption1 to eCaption7.
bool IsLineEdit(ControlId c) { return c >= editor::eCaption1 && c <= editor::eCaption7; }

}  // namespace

// Deletes the three fonts ApplyFonts made. Null ones are skipped.
TConfigForm::~TConfigForm() {
    for (HFONT font : {windowFont_, saveFont_, titleFont_}) {
        if (font) DeleteObject(font);
    }
}

// The window's font at the present density; Save bold, in the inactive
// caption's colour (drawn by the window); Title 8 pixels high, scaled.
void TConfigForm::ApplyFonts() {
    LOGFONTW lf = font_;
    // font_ was made at fontDpi_, and its height is rescaled to the present DPI. Example: -12 at
    // 96 DPI becomes -18 at 144.
    lf.lfHeight = MulDiv(font_.lfHeight, scale_.dpi, fontDpi_);
    LOGFONTW bold = lf;
    bold.lfWeight = FW_BOLD;
    LOGFONTW small = lf;
    // scale_(8) turns 8 designed pixels into device pixels at the present DPI. The negative value
    // asks for the character height.
    small.lfHeight = -scale_(8);
    // Replaces any fonts left from an earlier call.
    for (HFONT font : {windowFont_, saveFont_, titleFont_}) {
        if (font) DeleteObject(font);
    }
    windowFont_ = CreateFontIndirectW(&lf);
    saveFont_ = CreateFontIndirectW(&bold);
    titleFont_ = CreateFontIndirectW(&small);
    for (int c = 0; c < editor::kCount; ++c) {
        // Save gets the bold font, Title the small one, and every other control the window font.
        HFONT font = c == editor::bSave.index ? saveFont_ : c == editor::bTitle.index ? titleFont_ : windowFont_;
        // TRUE makes each control redraw in its new font.
        SendMessageW(Item(kIds[c]), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

jostl::Scale TConfigForm::LayoutScale() const { return scale_; }

void TConfigForm::Create(jostl::ConfigEditor& editor) {
    editor_ = &editor;
    CreateFromTemplate(IDD_CONFIG, nullptr);
    // The designed pixels, as they are: the editor's creation lays them out
    // for the monitor's density.
    const Design design = ReadDesign(IDD_CONFIG);
    // The outer size is set to the design's window size before the controls are placed.
    SetWindowPos(hwnd_, nullptr, 0, 0, design.window.cx, design.window.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceAsDesigned(hwnd_, design, jostl::Scale{});

    // The template's font is kept so ApplyFonts can rebuild the fonts for any later DPI.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)), sizeof font_, &font_);
    // fontDpi_ stays the DPI font_ was made at, while scale_ follows later DPI changes.
    fontDpi_ = ScaleOf(hwnd_).dpi;
    scale_ = ScaleOf(hwnd_);
    ApplyFonts();

    // The caption edits start flat and are hooked for mouse moves and clicks.
    for (C edit : {editor::eFirst, editor::eSecond, editor::eThird, editor::eExit}) {
        SetCtl3D(edit, false);
        HookControl(ItemOf(edit), this, EditHook);
    }
    // All three boxes start checked. SetChecked runs no click handler.
    for (C box : {editor::cbFirst, editor::cbSecond, editor::cbThird}) SetChecked(box, true);
    AddHints();
}

HWND TConfigForm::ItemOf(ControlId control) const { return Item(kIds[control.index]); }

// A linear search of kIds for the control's dialog id.
ControlId TConfigForm::ControlOf(HWND control) const {
    const int id = GetDlgCtrlID(control);
    for (int c = 0; c < editor::kCount; ++c) {
        if (kIds[c] == id) return {jostl::Form::Editor, std::uint8_t(c)};
    }
    return editor::bTitle;  // not reached: only the window's own controls are asked about
}

void TConfigForm::Show() {
    // FormShow runs before the window is made visible.
    FormShow();
    ShowWindow(hwnd_, SW_SHOW);
    // A shown window takes the keyboard.
    SetForegroundWindow(hwnd_);
}

void TConfigForm::SetCaption(std::string_view caption) { SetWindowTextUtf8(hwnd_, caption); }

// The outer width, frame included, as PlaceWindow takes it.
std::int32_t TConfigForm::WindowWidth() const {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    return outer.right - outer.left;
}

// r is the outer rectangle, frame included.
void TConfigForm::PlaceWindow(const jostl::Rect& r) {
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TConfigForm::Place(ControlId control, const jostl::Rect& r) {
    SetWindowPos(ItemOf(control), nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string TConfigForm::Text(ControlId control) const { return WindowText(ItemOf(control)); }

void TConfigForm::SetText(ControlId control, std::string_view text) { SetWindowTextUtf8(ItemOf(control), text); }

bool TConfigForm::Checked(ControlId box) const { return IsDlgButtonChecked(hwnd_, kIds[box.index]) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED: the click handler does not run.
void TConfigForm::SetChecked(ControlId box, bool checked) {
    CheckDlgButton(hwnd_, kIds[box.index], checked ? BST_CHECKED : BST_UNCHECKED);
}

void TConfigForm::Show(ControlId control, bool shown) { ShowWindow(ItemOf(control), shown ? SW_SHOW : SW_HIDE); }

void TConfigForm::Enable(ControlId control, bool enabled) { EnableWindow(ItemOf(control), enabled); }

void TConfigForm::SetColour(ControlId edit, jostl::SystemColour colour) {
    // Only the four caption edits have a colour. Calls for other controls are ignored.
    if (!IsCaptionEdit(edit)) return;
    editColours_[EditIndex(edit)] = colour;
    // Invalidated so the next WM_CTLCOLOREDIT picks up the new colour.
    InvalidateRect(ItemOf(edit), nullptr, TRUE);
}

// The 3-D look is a sunken client edge; without it, a flat line.
void TConfigForm::SetCtl3D(ControlId control, bool on) {
    HWND edit = ItemOf(control);
    const LONG_PTR ex = GetWindowLongPtrW(edit, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
    // On gives a client edge and no border. Off gives a border and no client edge.
    const LONG_PTR newEx = on ? (ex | WS_EX_CLIENTEDGE) : (ex & ~LONG_PTR(WS_EX_CLIENTEDGE));
    const LONG_PTR newStyle = on ? (style & ~LONG_PTR(WS_BORDER)) : (style | WS_BORDER);
    // Nothing to do when both styles already match.
    if (newEx == ex && newStyle == style) return;
    SetWindowLongPtrW(edit, GWL_EXSTYLE, newEx);
    SetWindowLongPtrW(edit, GWL_STYLE, newStyle);
    // SWP_FRAMECHANGED makes the edit recompute and redraw its frame for the new styles.
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The range 0 to -1 selects the whole text.
void TConfigForm::SelectAll(ControlId edit) { SendMessageW(ItemOf(edit), EM_SETSEL, 0, -1); }

void TConfigForm::Focus(ControlId control) {
    // With lParam TRUE, wParam is the window to focus. Going through the dialog manager keeps its
    // default-button state in step.
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ItemOf(control)), TRUE);
}

bool TConfigForm::Confirm(std::string_view prompt, std::string_view caption) {
    // True only for OK. Cancel or closing the box gives false.
    return MessageBoxW(hwnd_, Widen(prompt).c_str(), Widen(caption).c_str(), MB_OKCANCEL) == IDOK;
}

// The event loop does not run during the step: the cursor set stays until it ends.
void TConfigForm::ShowBusy(bool busy) {
    busy_ = busy;
    // The cursor is set at once. While busy_ is set, WM_SETCURSOR keeps the wait cursor.
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TConfigForm::AddHints() {
    // The tooltip window is owned by the dialog and its handle is not kept. It goes when the
    // dialog is destroyed.
    HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, Application::Instance(), nullptr);
    // Only these six controls get hints. Each hint is the string resource with the control's id,
    // and a control without one is skipped.
    for (int id : {IDC_ECAPTION1, IDC_ECAPTION2, IDC_ECAPTION4, IDC_ECAPTION5, IDC_ECAPTION7, IDC_BTITLE}) {
        wchar_t hint[256];
        if (LoadStringW(Application::Instance(), UINT(id), hint, 256) <= 0) continue;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip see the
        // control's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
        tool.lpszText = hint;
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Save and Title draw their captions themselves: Title's would not fit
// between a themed button's borders and padding.
void TConfigForm::DrawButton(const DRAWITEMSTRUCT& item) {
    RECT r = item.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    // When the button is pressed, the frame is drawn pushed and the caption is shifted one pixel
    // down and right.
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
    SetBkMode(item.hDC, TRANSPARENT);
    // Save's caption uses the inactive caption colour, and Title's uses the button text colour.
    SetTextColor(item.hDC, GetSysColor(item.CtlID == IDC_BSAVE ? COLOR_INACTIVECAPTION : COLOR_BTNTEXT));
    if (item.itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    const std::wstring caption = Widen(WindowText(item.hwndItem));
    DrawTextW(item.hDC, caption.c_str(), int(caption.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        // The focus rectangle is inset 4 pixels inside the frame.
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

bool TConfigForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_INITDIALOG:
            // TRUE lets the dialog manager give the first control the focus.
            result = TRUE;
            return true;
        case WM_CTLCOLOREDIT: {
            const ControlId c = ControlOf(reinterpret_cast<HWND>(lParam));
            HDC dc = reinterpret_cast<HDC>(wParam);
            int colour = COLOR_WINDOW;
            // Line edits get the scroll-bar colour. Caption edits get the info or button-face
            // colour set through SetColour. Any other edit gets the window colour.
            if (IsLineEdit(c)) colour = COLOR_SCROLLBAR;
            else if (IsCaptionEdit(c))
                colour = editColours_[EditIndex(c)] == jostl::SystemColour::InfoBk ? COLOR_INFOBK : COLOR_BTNFACE;
            SetBkColor(dc, GetSysColor(colour));
            // Info text goes on the info background, and window text on the others.
            SetTextColor(dc, GetSysColor(colour == COLOR_INFOBK ? COLOR_INFOTEXT : COLOR_WINDOWTEXT));
            // A system colour brush, which is not to be deleted.
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
            return true;
        }
        case WM_SETCURSOR:
            // While not busy, the default cursor handling runs.
            if (!busy_) return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            result = TRUE;
            return true;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Only Save and Title are owner-drawn.
            if (item.CtlID != IDC_BSAVE && item.CtlID != IDC_BTITLE) return false;
            DrawButton(item);
            result = TRUE;
            return true;
        }
        case WM_COMMAND: {
            const int code = HIWORD(wParam);
            HWND control = reinterpret_cast<HWND>(lParam);
            // Focus notices of the caption edits go to the click and exit handlers. Their other
            // notices are consumed.
            if (control && IsCaptionEdit(ControlOf(control))) {
                if (code == EN_SETFOCUS) eButtonClick(control);
                else if (code == EN_KILLFOCUS) eButtonExit(control);
                return true;
            }
            // Notifications other than clicks are consumed too.
            if (code != BN_CLICKED) return true;
            switch (LOWORD(wParam)) {
                case IDC_CBFIRST: cbFirstClick(); break;
                case IDC_CBSECOND: cbSecondClick(); break;
                case IDC_CBTHIRD: cbThirdClick(); break;
                case IDC_BTITLE: bTitleClick(); break;
                case IDC_BSAVE: bSaveClick(); break;
                // Enter and Escape reach the decoy Quit button, which does nothing.
                default: break;
            }
            return true;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another density: fonts and layout for it,
            // in the rectangle Windows suggests.
            scale_ = {std::int32_t(LOWORD(wParam))};
            ApplyFonts();
            const RECT& r = *reinterpret_cast<const RECT*>(lParam);
            // The rectangle Windows suggests, passed on as position and size.
            ScaleChanged({r.left, r.top, r.right - r.left, r.bottom - r.top});
            result = 0;
            return true;
        }
        case WM_CLOSE:
            FormClose();
            return true;
    }
    return false;
}

bool TConfigForm::EditHook(void* owner, HWND edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto* self = static_cast<TConfigForm*>(owner);
    switch (message) {
        case WM_MOUSEMOVE:
            // Returns false so the edit still handles the move itself.
            self->eMouseMove(edit);
            return false;
        case WM_LBUTTONUP:
            // After the edit's own handling, which puts the caret where it was clicked.
            result = DefSubclassProc(edit, message, wParam, lParam);
            self->eButtonClick(edit);
            // True, because the edit's own handling already ran through DefSubclassProc and must
            // not run twice.
            return true;
    }
    return false;
}

bool TConfigForm::PreTranslate(MSG& msg) {
    // Messages for other windows pass through untouched.
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    // What Enter and Escape do is the editor's, before the dialog manager's.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        jostl::KeyPress key;
        key.kind = msg.wParam == VK_RETURN ? jostl::KeyPress::Kind::Enter : jostl::KeyPress::Kind::Escape;
        key.shift = GetKeyState(VK_SHIFT) < 0;
        key.ctrl = GetKeyState(VK_CONTROL) < 0;
        key.alt = GetKeyState(VK_MENU) < 0;
        key.logo = GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
        // A control directly inside the window is looked up. Anything else, the window itself
        // included, counts as the Exit button.
        const ControlId focus = GetParent(msg.hwnd) == hwnd_ ? ControlOf(msg.hwnd) : editor::ExitButton;
        // A key the editor handles goes no further.
        if (editor_->KeyPressed(focus, key)) return true;
    }
    // Otherwise the dialog manager gets the message, for tabbing and its own keys.
    return IsDialogMessageW(hwnd_, &msg);
}
