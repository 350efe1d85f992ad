#include "forms/Controls.h"

#include "app/Application.h"
#include "base/Win32Text.h"

using jostl::ControlDesign;

namespace {

// The styles every control shares: a child, stacked as listed (one listed
// earlier lies over it), Tab stopping where the design says.
DWORD CommonStyle(const ControlDesign& d) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (d.visible) style |= WS_VISIBLE;
    if (!d.enabled) style |= WS_DISABLED;
    if (d.tabOrder >= 0) style |= WS_TABSTOP;
    return style;
}

HWND Make(const wchar_t* className, DWORD style, DWORD exStyle, const ControlArgs& a) {
    const RECT& r = a.bounds;
    HWND control = CreateWindowExW(exStyle | WS_EX_NOPARENTNOTIFY, className, Widen(a.design->text).c_str(),
                                   style | CommonStyle(*a.design), r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   a.parent, reinterpret_cast<HMENU>(INT_PTR(a.commandId)), Application::Instance(),
                                   nullptr);
    // Last in the stacking order, so that it lies under the ones made before.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(a.font), FALSE);
    return control;
}

}  // namespace

HWND CreateControl(const ControlArgs& args) {
    switch (args.design->kind) {
        case jostl::ControlKind::Label: return Label::Create(args);
        case jostl::ControlKind::Button: return Button::Create(args);
        case jostl::ControlKind::Edit: return Edit::Create(args);
        case jostl::ControlKind::CheckBox: return CheckBox::Create(args);
    }
    return nullptr;
}

// Labels take clicks (SS_NOTIFY): a click on a line is not a click on the
// window behind it.
HWND Label::Create(const ControlArgs& args) { return Make(L"Static", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, args); }

HWND Button::Create(const ControlArgs& args) {
    DWORD style = args.drawn ? BS_OWNERDRAW : args.design->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    return Make(L"Button", style, 0, args);
}

void Button::SetDefault(HWND button, bool isDefault) {
    if (bool(GetWindowLongW(button, GWL_STYLE) & BS_DEFPUSHBUTTON) != isDefault)
        SendMessageW(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// A themed button's borders and padding would leave no room for a small
// caption, nor take a colour for it.
void Button::Draw(const DRAWITEMSTRUCT& item, COLORREF textColour) {
    RECT r = item.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, textColour);
    if (item.itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    const std::wstring caption = Widen(WindowText(item.hwndItem));
    DrawTextW(item.hDC, caption.c_str(), int(caption.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

// A flat border is the window's own line, set after creation: an edit made
// with WS_BORDER draws that line itself, inside its text area, which moves
// the text.
HWND Edit::Create(const ControlArgs& args) {
    const ControlDesign& d = *args.design;
    HWND edit = Make(L"Edit", ES_AUTOHSCROLL, d.border ? WS_EX_CLIENTEDGE : 0, args);
    if (d.border && !d.ctl3D) SetCtl3D(edit, false);
    return edit;
}

void Edit::SetCtl3D(HWND edit, bool on) {
    const LONG_PTR ex = GetWindowLongPtrW(edit, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
    const LONG_PTR newEx = on ? (ex | WS_EX_CLIENTEDGE) : (ex & ~LONG_PTR(WS_EX_CLIENTEDGE));
    const LONG_PTR newStyle = on ? (style & ~LONG_PTR(WS_BORDER)) : (style | WS_BORDER);
    if (newEx == ex && newStyle == style) return;
    SetWindowLongPtrW(edit, GWL_EXSTYLE, newEx);
    SetWindowLongPtrW(edit, GWL_STYLE, newStyle);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HWND CheckBox::Create(const ControlArgs& args) {
    HWND box = Make(L"Button", BS_AUTOCHECKBOX, 0, args);
    SetChecked(box, args.design->checked);
    return box;
}

bool CheckBox::Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED: the click handler does not run.
void CheckBox::SetChecked(HWND box, bool checked) {
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int SystemColourIndex(jostl::SystemColour colour, int fallback) {
    using C = jostl::SystemColour;
    switch (colour) {
        case C::Default: return fallback;
        case C::BtnFace: return COLOR_BTNFACE;
        case C::WindowText: return COLOR_WINDOWTEXT;
        case C::ScrollBar: return COLOR_SCROLLBAR;
        case C::InfoBk: return COLOR_INFOBK;
        case C::InactiveCaption: return COLOR_INACTIVECAPTION;
    }
    return fallback;
}
