/*
 * Runs the joke's full-screen backdrop, which photographs the desktop with the dialog on it and
 * lays the dialog's live lines and buttons over that picture. Each paint of the dialog posts
 * WM_SHOWBACKDROP. The first one makes ShowBackdrop take the desktop: it measures the dialog,
 * computes home places and jump tables, captures the screen, sizes the window and sets up the
 * lines. Then the backdrop shows itself topmost. Its first paint hides the real dialog and places
 * and captions the buttons. A mouse move onto a joke button makes it jump, and clicks or
 * accelerator keys hide a joke button or quit.
 */
#include "AnnoyBG.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "Design.h"
#include "DialogLayout.h"
#include "ProcessStart.h"
#include "Resources.h"
#include "Win32Text.h"

using namespace jostl;

namespace {

// A private message above WM_APP, posted so the work runs from the message loop once the posting
// paint has returned.
constexpr UINT WM_SHOWBACKDROP = WM_APP + 1;
// Label control ids in line order: line n of the settings goes into kLabels[n].
constexpr int kLabels[kLineCount] = {IDC_LABEL1, IDC_LABEL2, IDC_LABEL3, IDC_LABEL4, IDC_LABEL5, IDC_LABEL6, IDC_LABEL7};

}  // namespace

TBackgroundForm::TBackgroundForm(JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {
    // Created from the dialog template without a parent. PlaceAsDesigned then puts the window and
    // its controls where the design has them.
    CreateFromTemplate(IDD_ANNOYBG, nullptr);
    PlaceAsDesigned(hwnd_, ReadDesign(IDD_ANNOYBG));
    // Only the three joke buttons are hooked, for the mouse moves that make them jump. The Exit
    // button is not hooked.
    for (int id : {IDC_BUTTONA, IDC_BUTTONB, IDC_BUTTONC}) HookControl(Item(id), this, ButtonHook);
}

// Deletes the line fonts made in SetUpLines. Slots that were never filled stay null and are
// skipped.
TBackgroundForm::~TBackgroundForm() {
    for (HFONT font : lineFonts_) {
        if (font) DeleteObject(font);
    }
}

void TBackgroundForm::FormCreate() {
    Application::SetTitle(settings_.Title);
    SetWindowTextUtf8(hwnd_, settings_.Title);  // the task-bar button's text
    // The first paint after creation runs the one-time FirstPaintSetup.
    firstPaintPending_ = true;
}

void TBackgroundForm::PostShowBackdrop() { PostMessageW(hwnd_, WM_SHOWBACKDROP, 0, 0); }

void TBackgroundForm::ShowBackdrop() {
    // Every paint of the dialog posts this message, so the desktop is taken only on the first one.
    if (!desktopTaken_) {
        TakeDesktop();
        desktopTaken_ = true;
    }
    // Later posts, arriving after the backdrop is shown, do nothing more.
    if (IsWindowVisible(hwnd_)) return;
    // Topmost and shown, without moving or resizing: TakeDesktop has already sized the window to
    // the screen.
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd_);
    // The focus is set here because WM_INITDIALOG returned FALSE and set none.
    SetFocus(Item(IDC_EXITBUTTON));
}

// The steps that depend on the dialog's place run once it is on the screen.
void TBackgroundForm::TakeDesktop() {
    RECT outer{};
    // The dialog's outer rectangle, frame included, in screen coordinates. Home places, jump
    // tables and the lines are all laid out from it.
    GetWindowRect(forms_.AnnoyForm->Handle(), &outer);
    dialog_ = {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
    // Home places are computed before the jump tables, because FillJumpTables reads home_.
    ComputeHomePositions();
    FillJumpTables();
    // The capture runs before the backdrop is shown, while the dialog is still on screen, so the
    // picture holds the dialog.
    desktopImage_.Capture(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // No frame: client coordinates are screen coordinates.
    SetWindowPos(hwnd_, nullptr, 0, 0, desktopImage_.Width(), desktopImage_.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // The lines come last, once the window has its screen size.
    SetUpLines();
}

// A control's outer size, taken from its screen rectangle; its position is dropped.
Size TBackgroundForm::SizeOf(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void TBackgroundForm::ComputeHomePositions() {
    home_ = jostl::ComputeHomePositions(
        dialog_, {SizeOf(Item(IDC_BUTTONA)), SizeOf(Item(IDC_BUTTONB)), SizeOf(Item(IDC_BUTTONC))},
        SizeOf(Item(IDC_EXITBUTTON)));
}

void TBackgroundForm::FillJumpTables() {
    jumpTables_ = jostl::FillJumpTables(
        home_, dialog_, {SizeOf(Item(IDC_BUTTONA)), SizeOf(Item(IDC_BUTTONB)), SizeOf(Item(IDC_BUTTONC))},
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void TBackgroundForm::SetUpLines() {
    // The Exit button goes to its home place and keeps its designed size.
    SetWindowPos(Item(IDC_EXITBUTTON), nullptr, home_.exit.left, home_.exit.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Each line's font: the window's, with the line's face, style and size.
    LOGFONTW base{};
    // The window's font from the template. Each line keeps its other fields.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)), sizeof base, &base);
    std::array<std::int32_t, kLineCount> heights{};
    HDC dc = GetDC(hwnd_);
    for (int n = 0; n < kLineCount; ++n) {
        const FontSlot& slot = settings_.Fonts[n];
        LOGFONTW lf = base;
        // Face names have at most 31 characters on Windows.
        const std::wstring face = Widen(slot.Name).substr(0, LF_FACESIZE - 1);
        // Zeroed first, because the copy adds no terminator; the zeros leave the name ended.
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), L'\0');
        face.copy(lf.lfFaceName, face.size());
        lf.lfWeight = slot.Style.Has(FontStyleSet::Bold) ? FW_BOLD : FW_NORMAL;
        // Each style flag sets its own LOGFONT field. Bold gives FW_BOLD, otherwise FW_NORMAL,
        // with no weight in between.
        lf.lfItalic = slot.Style.Has(FontStyleSet::Italic);
        lf.lfUnderline = slot.Style.Has(FontStyleSet::Underline);
        lf.lfStrikeOut = slot.Style.Has(FontStyleSet::StrikeOut);
        // Converts points to pixels at the window's DPI, negative to ask for the character height.
        // Example: 12 points at 144 DPI gives -24. Without a size, the base font's height stays.
        if (const auto points = LinePointSize(slot.Size)) lf.lfHeight = -MulDiv(*points, int(GetDpiForWindow(hwnd_)), 72);
        // A font from an earlier call is deleted before its slot is replaced.
        if (lineFonts_[n]) DeleteObject(lineFonts_[n]);
        lineFonts_[n] = CreateFontIndirectW(&lf);
        HWND label = Item(kLabels[n]);
        // FALSE asks the label not to redraw at once.
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(lineFonts_[n]), FALSE);
        SetWindowTextUtf8(label, settings_.Lines[n]);
        // One line of text in the line's own font, also when it is empty.
        const HGDIOBJ previous = SelectObject(dc, lineFonts_[n]);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        // tmHeight comes from the font, not from the text, so an empty line still gets a full
        // line's height.
        heights[n] = metrics.tmHeight;
    }
    ReleaseDC(hwnd_, dc);
    // StackLines turns the seven heights into label rectangles within the dialog's area.
    const auto places = StackLines(dialog_, heights);
    for (int n = 0; n < kLineCount; ++n)
        SetWindowPos(Item(kLabels[n]), nullptr, places[n].left, places[n].top, places[n].width, places[n].height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TBackgroundForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_INITDIALOG:
            result = FALSE;  // the Quit button takes the focus when shown
            return true;
        case WM_SHOWBACKDROP:
            ShowBackdrop();
            return true;
        case WM_ERASEBKGND:
            result = 1;  // every pixel comes from the picture
            return true;
        case WM_PAINT:
            FormPaint();
            return true;
        case WM_CTLCOLORSTATIC: {
            // The lines: opaque in the window's colour.
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // A system colour brush, which is not to be deleted.
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            // Any mouse button counts. The point is in client coordinates, which here equal screen
            // coordinates.
            FormMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        case WM_COMMAND:
            // Only clicks are handled here. Other notifications go to default handling.
            if (HIWORD(wParam) != BN_CLICKED) return false;
            switch (LOWORD(wParam)) {
                case IDC_BUTTONA: ButtonAClick(); return true;
                case IDC_BUTTONB: ButtonBClick(); return true;
                case IDC_BUTTONC: ButtonCClick(); return true;
                case IDC_EXITBUTTON: ExitButtonClick(); return true;
            }
            return true;  // Enter and Escape go through the keys, not the dialog manager
        case WM_CLOSE:  // no close box, and Alt+F4 does not close it either
            return true;
    }
    return false;
}

void TBackgroundForm::FormPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    // In configuration mode the picture is never drawn: both windows are hidden and the editor is
    // shown instead.
    if (settings_.ConfigMode) {
        EndPaint(hwnd_, &ps);
        ShowWindow(forms_.AnnoyForm->Handle(), SW_HIDE);
        ShowWindow(hwnd_, SW_HIDE);
        if (forms_.ConfigForm) forms_.ConfigForm->Show();
        return;
    }
    // Only the invalid rectangle is repainted from the captured picture.
    desktopImage_.Paint(dc, ps.rcPaint);
    EndPaint(hwnd_, &ps);
    // The setup waits for this first paint, so the picture is on screen before the real dialog is
    // hidden.
    if (firstPaintPending_) {
        FirstPaintSetup();
        firstPaintPending_ = false;
    }
    HWND exit = Item(IDC_EXITBUTTON);
    // Checked again on every paint: Exit keeps the default push-button look and the joke buttons
    // lose it.
    if (!(GetWindowLongW(exit, GWL_STYLE) & BS_DEFPUSHBUTTON)) SendMessageW(exit, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    for (int button = ButtonA; button <= ButtonC; ++button) {
        HWND b = JokeButtonAt(button);
        if (GetWindowLongW(b, GWL_STYLE) & BS_DEFPUSHBUTTON) SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

void TBackgroundForm::FirstPaintSetup() {
    // The dialog lives on in the picture. Hidden, it cannot be raised over the
    // backdrop when the program is restored, and the program keeps one
    // task-bar button.
    ShowWindow(forms_.AnnoyForm->Handle(), SW_HIDE);
    // SW_SHOWNA shows button A without taking the activation from the backdrop.
    ShowWindow(Item(IDC_BUTTONA), SW_SHOWNA);
    // Each joke button starts at its home place.
    for (int button = ButtonA; button <= ButtonC; ++button)
        SetWindowPos(JokeButtonAt(button), nullptr, home_.joke[button].left, home_.joke[button].top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const JokeCaptions captions = CaptionsFor(settings_);
    SetWindowTextUtf8(Item(IDC_EXITBUTTON), captions.Exit);
    for (int button = ButtonA; button <= ButtonC; ++button) {
        SetWindowTextUtf8(JokeButtonAt(button), captions.Joke[button]);
        // A button whose caption is not to be shown is hidden. The others keep their present
        // visibility.
        if (!captions.Shown[button]) ShowWindow(JokeButtonAt(button), SW_HIDE);
    }
}

void TBackgroundForm::FormMouseDown(int x, int y) {
    // ClickMinimises decides from the dialog's rectangle whether a click at this point minimises
    // the program.
    if (ClickMinimises(dialog_, x, y)) Application::Minimize();
}

bool TBackgroundForm::ButtonHook(void* owner, HWND button, UINT message, WPARAM, LPARAM, LRESULT&) {
    // Only mouse moves matter. Returning false leaves every message to the button's own handling
    // as well.
    if (message != WM_MOUSEMOVE) return false;
    auto* self = static_cast<TBackgroundForm*>(owner);
    switch (GetDlgCtrlID(button)) {
        case IDC_BUTTONA: self->ButtonAMouseMove(); break;
        case IDC_BUTTONB: self->ButtonBMouseMove(); break;
        case IDC_BUTTONC: self->ButtonCMouseMove(); break;
    }
    return false;
}

void TBackgroundForm::Jump(JokeButton button) {
    // Next picks the button's new place from its own table through its own cursor in jumpIndex_.
    const Point& place = jumpIndex_[button].Next(jumpTables_[button]);
    SetWindowPos(JokeButtonAt(button), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A clicked joke button just disappears.
void TBackgroundForm::ButtonAClick() { ShowWindow(Item(IDC_BUTTONA), SW_HIDE); }
void TBackgroundForm::ButtonBClick() { ShowWindow(Item(IDC_BUTTONB), SW_HIDE); }
void TBackgroundForm::ButtonCClick() { ShowWindow(Item(IDC_BUTTONC), SW_HIDE); }

void TBackgroundForm::ExitButtonClick() {
    // The configured command is started before the program terminates.
    StartCommandLine(settings_.RunCommand);
    Application::Terminate();
}

// Routes a key's target to the same handler a mouse click would run.
void TBackgroundForm::Click(ScreenButton button) {
    switch (button) {
        case ScreenButton::Exit: ExitButtonClick(); break;
        case ScreenButton::A: ButtonAClick(); break;
        case ScreenButton::B: ButtonBClick(); break;
        case ScreenButton::C: ButtonCClick(); break;
    }
}

bool TBackgroundForm::PreTranslate(const MSG& msg) {
    // Keys meant for other windows pass through untouched.
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    KeyPress key;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Of the key-downs only Enter counts. Other keys arrive later as characters.
            if (msg.wParam != VK_RETURN) return false;
            key.kind = KeyPress::Kind::Enter;
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            key.kind = KeyPress::Kind::Character;
            // WM_CHAR's wParam is taken as the character.
            key.character = char32_t(msg.wParam);
            break;
        default: return false;
    }
    key.shift = GetKeyState(VK_SHIFT) < 0;
    // Alt also counts when the message is a SYS variant, which Windows sends with Alt held.
    key.alt = GetKeyState(VK_MENU) < 0 || msg.message == WM_SYSCHAR || msg.message == WM_SYSKEYDOWN;
    // Ctrl with Alt is AltGr, which types characters of its own.
    key.ctrl = (GetKeyState(VK_CONTROL) < 0 && !key.alt) || GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;

    // The states go to ButtonForKey in this order: Exit, A, B, C.
    static constexpr int ids[kScreenButtons] = {IDC_EXITBUTTON, IDC_BUTTONA, IDC_BUTTONB, IDC_BUTTONC};
    std::array<std::string, kScreenButtons> captions;
    std::array<ButtonState, kScreenButtons> states;
    for (int b = 0; b < kScreenButtons; ++b) {
        HWND button = Item(ids[b]);
        captions[b] = WindowText(button);
        // Each button's caption is passed together with whether it is both visible and enabled.
        states[b] = {captions[b], IsWindowVisible(button) && IsWindowEnabled(button)};
    }
    const std::optional<ScreenButton> target = ButtonForKey(key, states);
    // Returning false lets the message go on to translation and dispatch.
    if (!target) return false;
    Click(*target);
    return true;
}

// button indexes ids: 0, 1 and 2 are A, B and C.
HWND TBackgroundForm::JokeButtonAt(int button) const {
    static constexpr int ids[kJokeButtons] = {IDC_BUTTONA, IDC_BUTTONB, IDC_BUTTONC};
    return Item(ids[button]);
}
