/*
 * Reads an extended dialog template from the module's resources into a Design: the window's size
 * and each control's rectangle, keyed by control id, both in the template's raw numbers.
 * PlaceAsDesigned then moves each control the window has to its rectangle grown by a Scale, and
 * ScaleOf takes that Scale from the window's DPI.
 */
#include "Design.h"

#include <cstdint>
#include <cstring>

#include "Application.h"

namespace {

// Walks a byte buffer forward only; each skip and read moves the position, and the template's
// layout decides which to call in which order.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), begin_(data), end_(data + size) {}

    template <class T>
    T Get() {
        T v{};
        // A read with fewer than sizeof(T) bytes left returns a zero T but still moves past, so
        // AtEnd turns true and every later read gives zero; memcpy also reads at any alignment.
        if (std::size_t(end_ - p_) >= sizeof v) std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    // A name or an ordinal: 0 for none, 0xFFFF and a number, or a string.
    void SkipNameOrOrdinal() {
        const auto first = Get<std::uint16_t>();
        // 0xFFFF marks an ordinal, and the word after it is the number itself, which is skipped.
        if (first == 0xFFFF) Get<std::uint16_t>();
        else if (first != 0) SkipString();
    }
    void SkipString() {
        // Stops after the terminating zero word, or at the buffer's end if none comes.
        while (p_ < end_ && Get<std::uint16_t>() != 0) {
        }
    }
    void Skip(std::size_t n) { p_ += n; }
    // Rounds the offset from the buffer's start up to a multiple of 4: offset 13 becomes 16, and
    // 16 stays 16.
    void AlignDword() { p_ = begin_ + ((p_ - begin_ + 3) & ~std::ptrdiff_t(3)); }
    bool AtEnd() const { return p_ >= end_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* begin_;
    const std::uint8_t* end_;
};

}  // namespace

// An empty Design (zero size, no controls) comes back when the resource is missing, cannot be
// locked, or is not an extended template.
Design ReadDesign(int templateId) {
    Design design;
    HRSRC found = FindResourceW(Application::Instance(), MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!found) return design;
    HGLOBAL loaded = LoadResource(Application::Instance(), found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (!data) return design;
    Reader r(data, SizeofResource(Application::Instance(), found));
    r.Get<std::uint16_t>();  // version
    if (r.Get<std::uint16_t>() != 0xFFFF) return design;  // only extended templates are written
    r.Get<std::uint32_t>();  // help id
    r.Get<std::uint32_t>();  // extended style
    const auto style = r.Get<std::uint32_t>();
    const auto count = r.Get<std::uint16_t>();
    // The dialog's x and y; only its size is kept.
    r.Skip(2 * sizeof(std::int16_t));
    design.window.cx = r.Get<std::int16_t>();
    design.window.cy = r.Get<std::int16_t>();
    r.SkipNameOrOrdinal();  // menu
    r.SkipNameOrOrdinal();  // class
    r.SkipString();         // caption
    // The font block exists only with these styles: point size and weight (two bytes each), italic
    // and charset (one byte each), then the typeface name.
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        r.Skip(2 + 2 + 1 + 1);
        r.SkipString();
    }
    // Stops early if the buffer runs out before `count` items; each item starts on a four-byte
    // boundary.
    for (int i = 0; i < count && !r.AtEnd(); ++i) {
        r.AlignDword();
        r.Skip(3 * sizeof(std::uint32_t));  // help id, extended style, style
        const auto x = r.Get<std::int16_t>();
        const auto y = r.Get<std::int16_t>();
        const auto cx = r.Get<std::int16_t>();
        const auto cy = r.Get<std::int16_t>();
        const auto id = r.Get<std::int32_t>();
        r.SkipNameOrOrdinal();  // class
        r.SkipNameOrOrdinal();  // text
        // The leading word is the byte count of the creation data that follows it.
        r.Skip(r.Get<std::uint16_t>());  // creation data
        // A repeated id overwrites the earlier entry; x=10, y=20, cx=50, cy=14 gives {10, 20, 60,
        // 34}.
        design.controls[id] = RECT{x, y, x + cx, y + cy};
    }
    return design;
}

// GetDpiForWindow gives 0 for a handle that is not a window, which falls back to the designed DPI.
jostl::Scale ScaleOf(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return {dpi ? std::int32_t(dpi) : jostl::kDesignedDpi};
}

void PlaceAsDesigned(HWND window, const Design& design, jostl::Scale scale) {
    for (const auto& [id, r] : design.controls) {
        // Turned back into left, top, width and height so the scale grows the size as well as the
        // place.
        const jostl::Rect bounds = scale(jostl::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        // Ids with no control in this window are skipped.
        if (HWND control = GetDlgItem(window, id))
            SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
