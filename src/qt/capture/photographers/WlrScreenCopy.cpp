#include "capture/photographers/WlrScreenCopy.h"

#include <QPainter>

#include <algorithm>
#include <list>
#include <vector>

#include "base/Rects.h"
#include "picture/DesktopPicture.h"
#include "wayland/Connection.h"
#include "wayland/LayerSurface.h"
#include "wayland/ShmBuffer.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

using wayland::Clock;

// How long the pointer may take to enter the clear overlay: it is there at
// once where the compositor rebases the pointer on a new surface; elsewhere
// the picture is taken anyway.
constexpr std::chrono::milliseconds kPointerEnterWait{300};

// One output's copy, and the clear overlay on it that takes the pointer.
struct Shot {
    explicit Shot(const wayland::Output& o) : output(o) {}
    const wayland::Output& output;
    zwlr_screencopy_frame_v1* frame = nullptr;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool offered = false, ready = false, failed = false;
    wayland::ShmBuffer pixels;
    wayland::ShmBuffer clear;
    wayland::LayerSurface overlay;  // gone before the buffers it shows

    ~Shot() {
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
    }
};

// The outputs' formats the copy understands: 32 bits with an unused or
// ignored alpha byte, red and blue either way round.
bool Readable(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

// One output's copy, upright and opaque, written into `into` (RGB32) with
// its top left corner at `at`; the copy must fit there.
void CopyInto(const Shot& o, QImage& into, QPoint at) {
    const bool swapped = o.format == WL_SHM_FORMAT_XBGR8888 || o.format == WL_SHM_FORMAT_ABGR8888;
    const auto* bytes = static_cast<const uchar*>(o.pixels.data);
    for (uint32_t y = 0; y < o.height; ++y) {
        const uint32_t row = (o.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) ? o.height - 1 - y : y;
        const auto* in = reinterpret_cast<const uint32_t*>(bytes + size_t(row) * o.stride);
        auto* out = reinterpret_cast<uint32_t*>(into.scanLine(at.y() + int(y))) + at.x();
        // The unused byte may hold anything; the picture is opaque.
        if (swapped) {
            for (uint32_t x = 0; x < o.width; ++x) {
                const uint32_t p = in[x];
                out[x] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
            }
        } else {
            for (uint32_t x = 0; x < o.width; ++x) out[x] = 0xff000000u | in[x];
        }
    }
}

// One output's copy as an image of its own.
QImage ReadCopy(const Shot& o) {
    QImage image(int(o.width), int(o.height), QImage::Format_RGB32);
    if (!image.isNull()) CopyInto(o, image, {0, 0});
    return image;
}

// The copies in one picture, each where the stitching puts it.
QImage Stitched(const std::list<Shot>& shots) {
    std::vector<jostl::OutputCopy> copies;
    for (const Shot& o : shots) copies.push_back({RectOf(o.output.Logical()), {int32_t(o.width), int32_t(o.height)}});
    const jostl::Stitching stitching = jostl::StitchOutputs(copies);
    QImage picture(stitching.picture.width, stitching.picture.height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    if (stitching.gaps) picture.fill(Qt::black);
    QPainter painter;
    auto place = stitching.places.begin();
    for (const Shot& o : shots) {
        const QRect target = QRectOf(*place++);
        if (target.isEmpty()) continue;
        // At the picture's own scale the copy goes straight in; another
        // output's scale is drawn to fit.
        if (target.size() == QSize(int(o.width), int(o.height))) {
            CopyInto(o, picture, target.topLeft());
            continue;
        }
        if (!painter.isActive()) {
            painter.begin(&picture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.drawImage(target, ReadCopy(o));
    }
    return picture;
}

const zwlr_screencopy_frame_v1_listener kFrameListener{
    .buffer = [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride) {
        auto* o = static_cast<Shot*>(data);
        o->format = format;
        o->width = width;
        o->height = height;
        o->stride = stride;
        o->offered = true;
    },
    .flags = [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<Shot*>(data)->flags = flags; },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
        static_cast<Shot*>(data)->ready = true;
    },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Shot*>(data)->failed = true; },
};

// No pointer image on the overlay: the compositor then draws none, and none
// is in the copy (a compositor without a cursor plane draws the pointer into
// every frame, whatever the copy asks).
struct HiddenPointer : wayland::PointerHandler {
    bool inside = false;
    void Entered(wl_pointer* pointer, uint32_t serial, wl_surface*, QPointF) override {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        inside = true;
    }
};

// The photograph's state, gone with it: the overlays first, then the connection.
struct Session {
    Session(wayland::Connection& connection, Clock::time_point until) : c(connection), deadline(until) {}
    wayland::Connection& c;
    Clock::time_point deadline;
    HiddenPointer pointer;
    std::list<Shot> shots;

    // A clear overlay over every output, so the pointer enters a surface of
    // ours and can be hidden: nothing of it is in the picture.
    void HidePointer() {
        if (!c.layerShell || !c.compositor || !c.ListenToPointer(pointer)) return;
        for (Shot& o : shots) o.overlay.CoverOutput(c, o.output);
        if (!c.RoundTrip(deadline)) return;
        for (Shot& o : shots) {
            const QRect l = o.output.Logical();
            if (o.overlay.configured &&
                o.clear.Create(c.shm, l.width(), l.height(), l.width() * 4, WL_SHM_FORMAT_ARGB8888))
                o.overlay.Show(o.clear);
        }
        c.DispatchUntil([&] { return pointer.inside; }, std::min(deadline, Clock::now() + kPointerEnterWait));
        c.RoundTrip(deadline);
    }

    QImage Take() {
        for (const wayland::Output& o : c.outputs)
            // A turned output's copy would need turning upright: the next way serves it.
            if (o.transform != WL_OUTPUT_TRANSFORM_NORMAL || o.Logical().isEmpty()) return {};
        for (const wayland::Output& o : c.outputs) shots.emplace_back(o);
        HidePointer();
        for (Shot& o : shots) {
            o.frame = zwlr_screencopy_manager_v1_capture_output(c.screencopy, 0, o.output.output);
            zwlr_screencopy_frame_v1_add_listener(o.frame, &kFrameListener, &o);
        }
        const auto all = [&](auto test) { return std::all_of(shots.begin(), shots.end(), test); };
        if (!c.DispatchUntil([&] { return all([](const Shot& o) { return o.offered || o.failed; }); }, deadline))
            return {};
        for (Shot& o : shots) {
            if (o.failed || !Readable(o.format) ||
                !o.pixels.Create(c.shm, int32_t(o.width), int32_t(o.height), int32_t(o.stride), o.format))
                return {};
            zwlr_screencopy_frame_v1_copy(o.frame, o.pixels.buffer);
        }
        if (!c.DispatchUntil([&] { return all([](const Shot& o) { return o.ready || o.failed; }); }, deadline) ||
            !all([](const Shot& o) { return o.ready; }))
            return {};
        return Stitched(shots);
    }
};

}  // namespace

WlrScreenCopy::WlrScreenCopy(std::chrono::milliseconds patience) : patience_(patience) {}
WlrScreenCopy::~WlrScreenCopy() = default;

bool WlrScreenCopy::CanServe() {
    if (!asked_) {
        asked_ = true;
        connection_ = wayland::Connection::Open(Clock::now() + patience_);
    }
    return connection_ && connection_->screencopy && connection_->shm;
}

QImage WlrScreenCopy::Photograph() {
    if (!CanServe()) return {};
    // Once: the overlays go with the connection, and the pointer shows again.
    const std::unique_ptr<wayland::Connection> connection = std::move(connection_);
    QImage picture = Session{*connection, Clock::now() + patience_}.Take();
    if (picture.isNull()) return {};
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(1.0);
    return picture;
}
