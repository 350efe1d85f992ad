#include "ConfigUnit.h"

#include <commctrl.h>

#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigLayout.h"
#include "Design.h"
#include "EditorRules.h"
#include "GetTitle.h"
#include "Win32Text.h"

namespace {

constexpr int kLines[jostl::kLineCount] = {IDC_ECAPTION1, IDC_ECAPTION2, IDC_ECAPTION3, IDC_ECAPTION4,
                                           IDC_ECAPTION5, IDC_ECAPTION6, IDC_ECAPTION7};
constexpr int kCaptionEdits[4] = {IDC_EFIRST, IDC_ESECOND, IDC_ETHIRD, IDC_EEXIT};

bool IsCaptionEdit(int id) {
    for (int e : kCaptionEdits) {
        if (e == id) return true;
    }
    return false;
}

int LineOf(int id) {
    for (int n = 0; n < jostl::kLineCount; ++n) {
        if (kLines[n] == id) return n + 1;
    }
    return 0;
}

}  // namespace

TConfigForm::TConfigForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {
    CreateFromTemplate(IDD_CONFIG, nullptr);
    const Design design = ReadDesign(IDD_CONFIG);
    SetWindowPos(hwnd_, nullptr, 0, 0, Scaled(hwnd_, design.window.cx), Scaled(hwnd_, design.window.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceAsDesigned(hwnd_, design);

    // Save: bold, in the inactive caption's colour (drawn by the window).
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    LOGFONTW bold = lf;
    bold.lfWeight = FW_BOLD;
    saveFont_ = CreateFontIndirectW(&bold);
    SendMessageW(Item(IDC_BSAVE), WM_SETFONT, reinterpret_cast<WPARAM>(saveFont_), FALSE);
    LOGFONTW small = lf;
    small.lfHeight = -Scaled(hwnd_, 8);  // 8 pixels high
    titleFont_ = CreateFontIndirectW(&small);
    SendMessageW(Item(IDC_BTITLE), WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);

    for (int id : kCaptionEdits) {
        SetCtl3D(Item(id), false);
        HookControl(Item(id), this, EditHook);
    }
    for (const Triple& t : kTriples) CheckDlgButton(hwnd_, t.check, BST_CHECKED);
    AddHints();
}

TConfigForm::~TConfigForm() {
    if (saveFont_) DeleteObject(saveFont_);
    if (titleFont_) DeleteObject(titleFont_);
}

namespace {
jostl::Rect ClientRectOf(HWND window, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
void Place(HWND control, const jostl::Rect& r) {
    SetWindowPos(control, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void TConfigForm::FormCreate() {
    SetCaption(settings_.Title);

    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    jostl::ConfigDesign d;
    d.WindowWidth = outer.right - outer.left;
    d.TitleButton = ClientRectOf(hwnd_, Item(IDC_BTITLE));
    d.SaveButton = ClientRectOf(hwnd_, Item(IDC_BSAVE));
    d.LineHeight = ClientRectOf(hwnd_, Item(IDC_ECAPTION1)).height;
    for (int b = 0; b < 3; ++b) {
        d.JokeButtons[b] = ClientRectOf(hwnd_, Item(kTriples[b].button));
        d.CheckBoxes[b] = ClientRectOf(hwnd_, Item(kTriples[b].check));
        d.CaptionEdits[b] = ClientRectOf(hwnd_, Item(kTriples[b].edit));
    }
    d.ExitButton = ClientRectOf(hwnd_, Item(IDC_CONFIG_EXITBUTTON));
    d.CaptionEdits[3] = ClientRectOf(hwnd_, Item(IDC_EEXIT));
    const jostl::ConfigLayout layout = jostl::LayOutConfigWindow(d);

    Place(Item(IDC_BTITLE), layout.TitleButton);
    SetWindowTextW(Item(IDC_BTITLE), L"&Title");
    for (int n = 0; n < jostl::kLineCount; ++n) Place(Item(kLines[n]), layout.Lines[n]);
    for (int b = 0; b < 3; ++b) {
        Place(Item(kTriples[b].check), layout.CheckBoxes[b]);
        Place(Item(kTriples[b].edit), layout.CaptionEdits[b]);
    }
    Place(Item(IDC_EEXIT), layout.CaptionEdits[3]);
    // The focus order is the template's.

    for (int n = 0; n < jostl::kLineCount; ++n) SetWindowTextUtf8(Item(kLines[n]), settings_.Lines[n]);
    SetWindowTextUtf8(Item(IDC_EEXIT), settings_.ExitCaption);
    SetWindowTextUtf8(Item(IDC_EFIRST), settings_.FirstCaption);
    SetWindowTextUtf8(Item(IDC_ESECOND), settings_.SecondCaption);
    SetWindowTextUtf8(Item(IDC_ETHIRD), settings_.ThirdCaption);

    for (const Triple& t : kTriples) {
        if (GetWindowTextLengthW(Item(t.edit)) > 0) continue;
        CheckDlgButton(hwnd_, t.check, BST_UNCHECKED);
        Switch(t);  // as the check box's click would
        ShowWindow(Item(t.edit), SW_HIDE);
        SetWindowTextW(Item(t.button), L"invisible");
        EnableWindow(Item(t.button), FALSE);
    }
}

void TConfigForm::SetCaption(std::string_view caption) { SetWindowTextUtf8(hwnd_, caption); }

jostl::EditorValues TConfigForm::Values() const {
    jostl::EditorValues v;
    v.Title = settings_.Title;
    for (int n = 0; n < jostl::kLineCount; ++n) v.Lines[n] = WindowText(Item(kLines[n]));
    v.ExitCaption = WindowText(Item(IDC_EEXIT));
    for (int b = 0; b < 3; ++b)
        v.JokeButtons[b] = {WindowText(Item(kTriples[b].edit)), IsDlgButtonChecked(hwnd_, kTriples[b].check) == BST_CHECKED};
    return v;
}

void TConfigForm::Show() {
    FormShow();
    ShowWindow(hwnd_, SW_SHOW);
    // A shown window takes the keyboard.
    SetForegroundWindow(hwnd_);
}

void TConfigForm::FormShow() {
    // Exactly the dialog's place and size.
    RECT dialog{};
    GetWindowRect(forms_.AnnoyForm->Handle(), &dialog);
    SetWindowPos(hwnd_, nullptr, dialog.left, dialog.top, dialog.right - dialog.left, dialog.bottom - dialog.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const jostl::Rect save = ClientRectOf(hwnd_, Item(IDC_BSAVE));
    SetWindowPos(Item(IDC_BSAVE), nullptr, jostl::SaveButtonLeft(dialog.right - dialog.left, save.width), save.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TConfigForm::FormClose() { Application::Terminate(); }

void TConfigForm::eButtonClick(HWND edit) {
    highlighted_ = edit;
    InvalidateRect(edit, nullptr, TRUE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void TConfigForm::eButtonExit(HWND edit) {
    if (highlighted_ == edit) highlighted_ = nullptr;
    InvalidateRect(edit, nullptr, TRUE);
    SetCtl3D(edit, false);
}

void TConfigForm::eMouseMove(HWND edit) {
    for (int id : kCaptionEdits) {
        if (Item(id) != edit) SetCtl3D(Item(id), false);
    }
    SetCtl3D(edit, true);
}

// The 3-D look is a sunken client edge; without it, a flat line.
void TConfigForm::SetCtl3D(HWND edit, bool on) {
    const LONG_PTR ex = GetWindowLongPtrW(edit, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
    const LONG_PTR newEx = on ? (ex | WS_EX_CLIENTEDGE) : (ex & ~LONG_PTR(WS_EX_CLIENTEDGE));
    const LONG_PTR newStyle = on ? (style & ~LONG_PTR(WS_BORDER)) : (style | WS_BORDER);
    if (newEx == ex && newStyle == style) return;
    SetWindowLongPtrW(edit, GWL_EXSTYLE, newEx);
    SetWindowLongPtrW(edit, GWL_STYLE, newStyle);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TConfigForm::Switch(const Triple& t) {
    HWND edit = Item(t.edit);
    HWND button = Item(t.button);
    if (IsDlgButtonChecked(hwnd_, t.check) == BST_CHECKED) {
        ShowWindow(edit, SW_SHOW);
        if (highlighted_ == edit) highlighted_ = nullptr;
        InvalidateRect(edit, nullptr, TRUE);
        ShowWindow(button, SW_SHOW);
        EnableWindow(button, TRUE);
    } else {
        ShowWindow(edit, SW_HIDE);
        SetWindowTextUtf8(button, jostl::SwitchedOffCaption(WindowText(edit)));
        EnableWindow(button, FALSE);
    }
}

void TConfigForm::eCaptionKeyPress(HWND edit) {
    if (const auto next = jostl::LineAfterCarriageReturn(LineOf(GetDlgCtrlID(edit))))
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kLines[*next - 1])), TRUE);
}

void TConfigForm::bTitleClick() {
    if (forms_.TitleForm) forms_.TitleForm->ShowModal();
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_ECAPTION1)), TRUE);
}

void TConfigForm::bSaveClick() {
    if (!ConfirmSave(jostl::SavePrompt(settings_.IniPath))) return;
    jostl::WritePlan(settings_.IniPath, jostl::SavePlan(Values()));
    Application::Terminate();
}

bool TConfigForm::ConfirmSave(std::string_view prompt) {
    return MessageBoxW(hwnd_, Widen(prompt).c_str(), Widen(jostl::kSavePromptCaption).c_str(), MB_OKCANCEL) == IDOK;
}

void TConfigForm::AddHints() {
    HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, Application::Instance(), nullptr);
    for (int id : {IDC_ECAPTION1, IDC_ECAPTION2, IDC_ECAPTION4, IDC_ECAPTION5, IDC_ECAPTION7, IDC_BTITLE}) {
        wchar_t hint[256];
        if (LoadStringW(Application::Instance(), UINT(id), hint, 256) <= 0) continue;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
        tool.lpszText = hint;
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TConfigForm::DrawSaveButton(const DRAWITEMSTRUCT& item) {
    RECT r = item.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(COLOR_INACTIVECAPTION));
    if (item.itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    DrawTextW(item.hDC, L"&Save", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

bool TConfigForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_INITDIALOG:
            result = TRUE;
            return true;
        case WM_CTLCOLOREDIT: {
            HWND edit = reinterpret_cast<HWND>(lParam);
            HDC dc = reinterpret_cast<HDC>(wParam);
            const int id = GetDlgCtrlID(edit);
            int color = COLOR_WINDOW;
            if (LineOf(id)) color = COLOR_SCROLLBAR;
            else if (IsCaptionEdit(id)) color = edit == highlighted_ ? COLOR_INFOBK : COLOR_BTNFACE;
            SetBkColor(dc, GetSysColor(color));
            SetTextColor(dc, GetSysColor(color == COLOR_INFOBK ? COLOR_INFOTEXT : COLOR_WINDOWTEXT));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(color));
            return true;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID != IDC_BSAVE) return false;
            DrawSaveButton(item);
            result = TRUE;
            return true;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (IsCaptionEdit(id)) {
                if (code == EN_SETFOCUS) eButtonClick(reinterpret_cast<HWND>(lParam));
                else if (code == EN_KILLFOCUS) eButtonExit(reinterpret_cast<HWND>(lParam));
                return true;
            }
            if (code != BN_CLICKED) return true;
            switch (id) {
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
            self->eMouseMove(edit);
            return false;
        case WM_LBUTTONUP:
            // After the edit's own handling, which puts the caret where it was clicked.
            result = DefSubclassProc(edit, message, wParam, lParam);
            self->eButtonClick(edit);
            return true;
    }
    return false;
}

bool TConfigForm::PreTranslate(MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    // A carriage return that the default button does not take: Shift+Enter.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && GetKeyState(VK_SHIFT) < 0 &&
        GetKeyState(VK_CONTROL) >= 0 && LineOf(GetDlgCtrlID(msg.hwnd))) {
        eCaptionKeyPress(msg.hwnd);
        return true;
    }
    return IsDialogMessageW(hwnd_, &msg);
}
