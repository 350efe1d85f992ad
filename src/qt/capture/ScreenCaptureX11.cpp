#include "capture/ScreenCaptureX11.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "process/Prefault.h"
#include "x11/Xcb.h"
#include "x11/XcbPicture.h"

namespace {

// The screen's rectangle on the root window, in device pixels.
QRect NativeRect(const QScreen& screen, const QRect& root) {
    if (QGuiApplication::screens().size() == 1) return root;
    const QRect logical = screen.geometry();
    const qreal dpr = screen.devicePixelRatio();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * dpr).toSize()) & root;
}

// The root window a widget is on and the rectangle of its screen there.
struct ScreenOnRoot {
    xcb_window_t root = XCB_NONE;
    std::uint8_t depth = 0;
    QRect rect;
};

std::optional<ScreenOnRoot> FindScreen(xcb_connection_t* c, const QWidget& onScreen) {
    const QScreen* screen = onScreen.screen();
    if (!screen) return std::nullopt;
    Freed tree{xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(onScreen.winId())), nullptr)};
    if (!tree) return std::nullopt;
    Freed geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->root), nullptr)};
    if (!geometry) return std::nullopt;
    const QRect rect = NativeRect(*screen, QRect(0, 0, geometry->width, geometry->height));
    if (rect.isEmpty()) return std::nullopt;
    return ScreenOnRoot{tree->root, geometry->depth, rect};
}

class X11Capture : public ScreenCapture {
public:
    explicit X11Capture(xcb_connection_t* c) : c_(c) {}
    ~X11Capture() override {
        if (picture_ != XCB_NONE) xcb_free_pixmap(c_, picture_);
    }

    std::unique_ptr<ScreenCapture> ForAnotherScreen() const override { return std::make_unique<X11Capture>(c_); }
    bool KeepsPictureInServer() const override { return true; }

    QImage Capture(const QWidget& onScreen) override {
        QImage image = CaptureShm(onScreen);
        return image.isNull() ? GrabWithQt(onScreen) : image;
    }

    // A server-to-server copy of the root window into a pixmap: the server
    // touches fresh memory once, and the surface shows it with no pixel
    // passing through the program or a shared-memory segment.
    bool CaptureAsBackground(const QWidget& onScreen, const QWidget& surface) override {
        if (picture_ != XCB_NONE) return false;
        const auto screen = FindScreen(c_, onScreen);
        if (!screen || !IsRgb32(c_, screen->root, screen->depth, RootVisual(c_, screen->root))) return false;
        const auto window = static_cast<xcb_window_t>(surface.winId());
        Freed target{xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr)};
        // A background pixmap must have the window's depth.
        if (!target || target->depth != screen->depth) return false;
        const QRect& rect = screen->rect;
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        // Checked: a screen-sized pixmap may be more than the server can allocate.
        xcb_generic_error_t* error = xcb_request_check(
            c_, xcb_create_pixmap_checked(c_, screen->depth, pixmap, screen->root, std::uint16_t(rect.width()),
                                          std::uint16_t(rect.height())));
        if (error) {
            std::free(error);
            return false;
        }
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        // Every window on the screen, not just the root's own pixels.
        const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
        xcb_create_gc(c_, gc, pixmap, XCB_GC_SUBWINDOW_MODE, &mode);
        xcb_copy_area(c_, screen->root, pixmap, gc, std::int16_t(rect.x()), std::int16_t(rect.y()), 0, 0,
                      std::uint16_t(rect.width()), std::uint16_t(rect.height()));
        xcb_free_gc(c_, gc);
        xcb_change_window_attributes(c_, window, XCB_CW_BACK_PIXMAP, &pixmap);
        // Not waited for: the server copies while the program carries on.
        xcb_flush(c_);
        picture_ = pixmap;
        window_ = window;
        depth_ = screen->depth;
        size_ = rect.size();
        return true;
    }

    bool DrawOnPicture(const QImage& piece) override {
        if (picture_ == XCB_NONE || piece.depth() != 32) return false;
        PutImage(c_, picture_, depth_, piece, piece.offset().x(), piece.offset().y());
        // The server may have taken a copy of the background when it was set:
        // set again, it is the picture as it is now.
        xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP, &picture_);
        xcb_flush(c_);
        return true;
    }

    QImage Piece(const QRect& device) override {
        const QRect part = device & QRect(QPoint(0, 0), size_);
        if (picture_ == XCB_NONE || part.isEmpty()) return {};
        auto* reply = xcb_get_image_reply(c_,
                                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, picture_, std::int16_t(part.x()),
                                                        std::int16_t(part.y()), std::uint16_t(part.width()),
                                                        std::uint16_t(part.height()), ~0u),
                                          nullptr);
        if (!reply) return {};
        const std::size_t bytesPerLine = std::size_t(part.width()) * 4;
        if (std::size_t(xcb_get_image_data_length(reply)) != bytesPerLine * std::size_t(part.height())) {
            std::free(reply);
            return {};
        }
        QImage piece(xcb_get_image_data(reply), part.width(), part.height(), qsizetype(bytesPerLine),
                     QImage::Format_ARGB32_Premultiplied, [](void* r) { std::free(r); }, reply);
        piece.setOffset(part.topLeft());
        return piece;
    }

private:
    QImage CaptureShm(const QWidget& onScreen) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
        if (!ext || !ext->present) return {};
        const auto screen = FindScreen(c_, onScreen);
        if (!screen) return {};
        const xcb_window_t root = screen->root;
        const QRect& rect = screen->rect;

        const std::size_t bytesPerLine = std::size_t(rect.width()) * 4;
        const std::size_t bytes = bytesPerLine * std::size_t(rect.height());
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id == -1) return {};
        void* memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return {};
        }
        const xcb_shm_seg_t segment = xcb_generate_id(c_);
        // A remote server cannot attach our memory: it answers with an error.
        xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_checked(c_, segment, id, false));
        // The segment goes away with the last detach, whatever happens next.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(memory);
            return {};
        }
        Freed reply{xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root, std::int16_t(rect.x()), std::int16_t(rect.y()), std::uint16_t(rect.width()),
                              std::uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr)};
        xcb_shm_detach(c_, segment);
        xcb_flush(c_);
        if (!reply || reply->size != bytes || !IsRgb32(c_, root, reply->depth, reply->visual)) {
            shmdt(memory);
            return {};
        }
        PrefaultForReading(memory, bytes);
        // The segment is the image's only copy; it is released with the image.
        // Qt's backing stores on 32-bit displays use the premultiplied format:
        // in the same format, painting is a plain copy.
        return QImage(static_cast<uchar*>(memory), rect.width(), rect.height(), qsizetype(bytesPerLine),
                      QImage::Format_ARGB32_Premultiplied, [](void* m) { shmdt(m); }, memory);
    }

    xcb_connection_t* c_;
    xcb_pixmap_t picture_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;  // the surface whose background it is
    std::uint8_t depth_ = 0;
    QSize size_;
};

}  // namespace

std::unique_ptr<ScreenCapture> MakeX11Capture() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return nullptr;
    return std::make_unique<X11Capture>(c);
}
