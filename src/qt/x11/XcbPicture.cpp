/*
 * Moves Qt images into the X server. IsRgb32 decides whether a QImage's 32-bit bytes can go to the
 * server unchanged for a given depth and visual. PutImage sends an image in bands that each fit
 * one request. SetBackgroundPicture combines the two to give a window a background pixmap, and
 * RootVisual reports a root window's visual by walking the setup's screens.
 */
#include "x11/XcbPicture.h"

#include <QImage>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include "x11/Xcb.h"

// True when a 32-bit pixel of this depth reads as Qt's 0xAARRGGBB in memory.
bool IsRgb32(xcb_connection_t* c, xcb_window_t root, std::uint8_t depth, xcb_visualid_t visual) {
    // Only depths 24 and 32 can hold 8 bits each of red, green and blue. The pixmap formats below
    // must still show 32 bits per pixel.
    if (depth != 24 && depth != 32) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server's byte order must match the host's, or each pixel's bytes would reach it
    // reversed.
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)) return false;
    bool bits32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        // The last format listed for this depth decides. A depth with no format leaves bits32
        // false.
        if (f.data->depth == depth) bits32 = f.data->bits_per_pixel == 32;
    }
    if (!bits32) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        if (s.data->root != root) continue;
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == visual) {
                    // The masks 0xff0000, 0xff00 and 0xff put red, green and blue where Qt's
                    // 0xAARRGGBB keeps them.
                    return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
                }
            }
        }
    }
    return false;
}

// A 32-bit image into a drawable at (x, y), in bands that fit one request each.
void PutImage(xcb_connection_t* c, xcb_drawable_t target, std::uint8_t depth, const QImage& image, int x, int y) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, target, 0, nullptr);
    const std::size_t bytesPerLine = std::size_t(image.bytesPerLine());
    // The maximum request length is counted in 4-byte units, and 64 bytes are kept back for the
    // request's header. Example: 262140 units gives 1048496 bytes, and at 7680 bytes per line that
    // allows 136 rows per band.
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    // Each band has at least one row, even when a single row is longer than the limit.
    const int band = std::max<int>(1, int(limit / bytesPerLine));
    for (int row = 0; row < image.height(); row += band) {
        const int rows = std::min(band, image.height() - row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, std::uint16_t(image.width()), std::uint16_t(rows),
                      std::int16_t(x), std::int16_t(y + row), 0, depth,
                      std::uint32_t(bytesPerLine * std::size_t(rows)), image.constScanLine(row));
    }
    xcb_free_gc(c, gc);
}

xcb_visualid_t RootVisual(xcb_connection_t* c, xcb_window_t root) {
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s)) {
        if (s.data->root == root) return s.data->root_visual;
    }
    // Returns 0 when no screen has this root.
    return 0;
}

bool SetBackgroundPicture(const QWidget& window, const QImage& picture) {
    xcb_connection_t* c = XcbConnection();
    // Only 32-bit images are taken, the pixel size IsRgb32 requires of the window's depth.
    if (!c || picture.isNull() || picture.depth() != 32) return false;
    const auto target = static_cast<xcb_window_t>(window.winId());
    Freed geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, target), nullptr)};
    Freed attributes{xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, target), nullptr)};
    // 32-bit pixels read as Qt's 0xAARRGGBB: the picture's own bytes.
    if (!geometry || !attributes || !IsRgb32(c, geometry->root, geometry->depth, attributes->visual)) return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // Checked: a screen-sized pixmap may be more than the server can allocate.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_create_pixmap_checked(c, geometry->depth, pixmap, target, std::uint16_t(picture.width()),
                                     std::uint16_t(picture.height())));
    if (error) {
        std::free(error);
        return false;
    }
    PutImage(c, pixmap, geometry->depth, picture, 0, 0);
    // From here the window's background is drawn from the pixmap, which is as large as the
    // picture.
    xcb_change_window_attributes(c, target, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window holds the pixmap now.
    xcb_free_pixmap(c, pixmap);
    // Sends the buffered requests now rather than at the connection's next flush.
    xcb_flush(c);
    return true;
}
