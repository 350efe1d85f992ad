/*
 * Runs the backdrop: a frameless window over the primary monitor that shows a captured picture of
 * the desktop, with buttons and text lines on it. Its paints, mouse downs, button clicks, mouse
 * moves over buttons and key presses go to the JokeScreen, which calls back to move buttons,
 * change captions and restyle the lines. Create must run first, since it sets the joke and picture
 * pointers every other method uses. During WM_PAINT a Painting publishes the PAINTSTRUCT in
 * painting_, which PaintPicture needs; outside a paint PaintPicture draws nothing.
 */
#include "windows/AnnoyBG.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "base/Win32Text.h"
#include "forms/Controls.h"
#include "forms/KeyOf.h"

using namespace jostl;

namespace {

// A paint under way, published in `current` until it ends however the
// handler ends.
class Painting {
public:
    Painting(HWND hwnd, const PAINTSTRUCT*& current) : hwnd_(hwnd), current_(current) {
        BeginPaint(hwnd_, &ps_);
        current_ = &ps_;
    }
    // The pointer is cleared before EndPaint, so an exception out of the joke's paint handler
    // still ends the paint and leaves no dangling pointer.
    ~Painting() {
        current_ = nullptr;
        EndPaint(hwnd_, &ps_);
    }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

private:
    HWND hwnd_;
    const PAINTSTRUCT*& current_;
    PAINTSTRUCT ps_{};
};

}  // namespace

// Only the fonts made by ApplyLineFont are deleted here; the designed fonts belong to FormWindow.
// A line never restyled holds null.
TBackgroundForm::~TBackgroundForm() {
    for (HFONT font : lineFonts_) {
        if (font) DeleteObject(font);
    }
}

void TBackgroundForm::Create(JokeScreen& joke, ScreenCapture& desktopImage) {
    joke_ = &joke;
    desktopImage_ = &desktopImage;
    CreateForm(nullptr);
    // Each button's messages pass through ButtonHook first, which reports paints and mouse moves.
    for (ControlId button : backdrop::kButtons) HookControl(Control(button), this, ButtonHook);
    // Each line starts in its designed font.
    for (int line = 0; line < kLineCount; ++line)
        lineLooks_[line] = DesignedFont(DesignOf(backdrop::Label(line)).font, LayoutScale());
}

void TBackgroundForm::SetCaption(std::string_view title) { SetWindowTextUtf8(hwnd_, title); }  // the task bar's

Size TBackgroundForm::ScreenSize() const {
    const Rect screen = PrimaryScreen();
    return {screen.width, screen.height};
}

Size TBackgroundForm::ButtonSize(ControlId button) const {
    const Rect outer = OuterRect(Control(button));
    return {outer.width, outer.height};
}

// The backdrop covers the primary monitor, where the dialog stands; the
// others get covers cut from the same picture.
void TBackgroundForm::TakePhotograph(bool coverOtherMonitors) {
    const Rect screen = PrimaryScreen();
    // The picture spans every monitor when covers are wanted, otherwise only the primary monitor
    // from 0, 0.
    desktopImage_->Capture(coverOtherMonitors ? VirtualScreen() : RECT{0, 0, screen.width, screen.height});
    // No frame: client coordinates are screen coordinates.
    SetBounds(hwnd_, screen);
    // Covers are replaced on each call; a mouse down on one reaches FormMouseDown as one on the
    // backdrop would.
    if (coverOtherMonitors)
        covers_ = CoverOtherMonitors(*desktopImage_, hwnd_, [this](POINT at) { FormMouseDown(at.x, at.y); });
}

void TBackgroundForm::PaintPicture() {
    // painting_ is set only within FormPaint, so this draws only the area Windows asked to
    // repaint.
    if (painting_) desktopImage_->Paint(painting_->hdc, painting_->rcPaint, POINT{0, 0});
}

bool TBackgroundForm::BackdropShown() const { return IsWindowVisible(hwnd_) && !IsIconic(hwnd_); }

void TBackgroundForm::ShowBackdrop() {
    for (const auto& cover : covers_) cover->Show();
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd_);
    FocusActiveControl();
}

void TBackgroundForm::HideBackdrop() { ShowWindow(hwnd_, SW_HIDE); }

void TBackgroundForm::PlaceButton(ControlId button, Point place) {
    SetWindowPos(Control(button), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TBackgroundForm::SetButtonCaption(ControlId button, std::string_view caption) {
    SetWindowTextUtf8(Control(button), caption);
}

// SW_SHOWNA shows the button without activating it, so the keyboard stays where it is.
void TBackgroundForm::ShowButton(ControlId button, bool shown) { ShowWindow(Control(button), shown ? SW_SHOWNA : SW_HIDE); }

void TBackgroundForm::MakeExitDefault() {
    // The exit button gets the heavy default border; every other button loses it.
    for (ControlId b : backdrop::kButtons) Button::SetDefault(Control(b), b == backdrop::ExitButton);
}

void TBackgroundForm::SetLineFace(int line, std::string_view face) {
    // Face names have at most 31 characters on Windows.
    const std::wstring wide = Widen(DesignedFace(face)).substr(0, LF_FACESIZE - 1);
    LOGFONTW& lf = lineLooks_[line];
    // copy writes no terminator: clearing first stops a longer previous name from leaving its tail
    // behind.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), L'\0');
    wide.copy(lf.lfFaceName, wide.size());
    ApplyLineFont(line);
}

void TBackgroundForm::SetLineStyle(int line, FontStyleSet style) {
    LOGFONTW& lf = lineLooks_[line];
    lf.lfWeight = style.Has(FontStyleSet::Bold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.Has(FontStyleSet::Italic);
    lf.lfUnderline = style.Has(FontStyleSet::Underline);
    lf.lfStrikeOut = style.Has(FontStyleSet::StrikeOut);
    ApplyLineFont(line);
}

void TBackgroundForm::SetLinePoints(int line, std::int32_t points) {
    // Points to pixels at the window's current density, negative for a character height: 12 points
    // gives -16 at 96 dpi and -24 at 144 dpi.
    lineLooks_[line].lfHeight = -MulDiv(points, int(GetDpiForWindow(hwnd_)), 72);
    ApplyLineFont(line);
}

void TBackgroundForm::ApplyLineFont(int line) {
    HFONT font = CreateFontIndirectW(&lineLooks_[line]);
    // The new font is attached before the old one is deleted, so the line never holds a deleted
    // font.
    SendMessageW(Line(line), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (lineFonts_[line]) DeleteObject(lineFonts_[line]);
    lineFonts_[line] = font;
}

void TBackgroundForm::SetLineText(int line, std::string_view text) { SetWindowTextUtf8(Line(line), text); }

// One line of text in the line's own font, also when it is empty.
std::int32_t TBackgroundForm::LineHeight(int line) const {
    HDC dc = GetDC(hwnd_);
    // Uses the font the line has now; tmHeight is ascent plus descent, so the text plays no part.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Line(line), WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(hwnd_, dc);
    return metrics.tmHeight;
}

void TBackgroundForm::PlaceLine(int line, const Rect& bounds) { SetBounds(Line(line), bounds); }

bool TBackgroundForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND:
            result = 1;  // every pixel comes from the picture
            return true;
        case WM_PAINT:
            FormPaint();
            return true;
        // Every mouse button counts; client coordinates equal screen coordinates here, and
        // GET_X_LPARAM keeps them signed.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            FormMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        case WM_COMMAND: {
            if (HIWORD(wParam) != BN_CLICKED) return false;
            // A click on a line (a label takes clicks) is nobody's.
            const auto control = ControlOf(reinterpret_cast<HWND>(lParam));
            // A label's STN_CLICKED has the same code as BN_CLICKED, hence the kind check; a
            // handle of no form control is swallowed as well.
            if (control && DesignOf(*control).kind == ControlKind::Button) ButtonClick(*control);
            return true;  // Enter and Escape go through the keys, not the dialog manager
        }
        case WM_SIZE:
            // Not every system hides owned windows with a minimised owner.
            for (const auto& cover : covers_) {
                if (wParam == SIZE_MINIMIZED) cover->Hide();
                else if (IsWindowVisible(hwnd_)) cover->Show();
            }
            // Left unhandled, so the resize still gets the dialog manager's processing.
            return false;
        case WM_CLOSE:  // no close box, and Alt+F4 does not close it either
            return true;
    }
    return FormWindow::OnMessage(message, wParam, lParam, result);
}

void TBackgroundForm::FormPaint() {
    const Painting paint(hwnd_, painting_);
    joke_->BackdropPainted();
}

bool TBackgroundForm::ButtonHook(void* owner, HWND button, UINT message, WPARAM, LPARAM, LRESULT&) {
    auto* self = static_cast<TBackgroundForm*>(owner);
    // This runs before the button's own processing, so the joke hears of a paint before the button
    // draws.
    if (message == WM_PAINT) self->joke_->BackdropControlPainting();
    if (message != WM_MOUSEMOVE) return false;
    if (const auto control = self->ControlOf(button)) self->ButtonMouseMove(*control);
    // Always false: the button still handles every message itself.
    return false;
}

bool TBackgroundForm::PreTranslate(const MSG& msg) {
    // IsChild covers every descendant, so keys aimed at a button or line count too.
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    const std::optional<KeyPress> key = KeyOf(msg);
    // True only for a key message the joke reports as taken.
    return key && joke_->KeyPressed(*key);
}
