#pragma once
#include <QImage>

#include <memory>

class QRect;
class QScreen;
class QWidget;

// One way of taking the screen. The way is chosen once, at start, by
// MakeScreenCapture (MakeScreenCapture.h); the windows use whichever they are given.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // Ways that may not read the screen once the program has windows take
    // their photograph here, before any window exists. Throws
    // jostl::ScreenPhotographError when there is no picture.
    virtual void PhotographBeforeWindows() {}
    // Whether the real dialog window is shown and photographed; otherwise it
    // is drawn on the photograph and never mapped.
    virtual bool PhotographsDialogWindow() const { return true; }
    // The monitor the dialog opens on: the primary, unless the session's
    // compositor puts and focuses new windows on another.
    virtual QScreen* DialogScreen() const;
    // The same way for another monitor's cover; none where the joke keeps to
    // the dialog's monitor.
    virtual std::unique_ptr<ScreenCapture> ForAnotherScreen() const { return nullptr; }
    // The photograph of every monitor, where this way has one for covers of
    // a kind of their own (overlays of a Wayland compositor); null: a window
    // per monitor, each photographed through ForAnotherScreen.
    virtual const QImage* EveryScreen() const { return nullptr; }
    // The covers made from EveryScreen keep their own parts of it.
    virtual void EveryScreenTaken() {}

    // The whole screen the window is on, every window on it included, in
    // device pixels, in the premultiplied 32-bit format of Qt's raster
    // backing stores (the alpha byte may be anything: paint with
    // CompositionMode_Source).
    virtual QImage Capture(const QWidget& onScreen) = 0;

    // Whether CaptureAsBackground can serve, asked before a surface is made
    // for it: a native surface makes every control a native window.
    virtual bool KeepsPictureInServer() const { return false; }
    // Keeps the photograph in the display server and makes it the background
    // of surface's native window, which the server then draws by itself: the
    // program never holds the picture. False where it cannot; then Capture is
    // the way.
    virtual bool CaptureAsBackground(const QWidget& onScreen, const QWidget& surface);
    // A piece of the picture kept by CaptureAsBackground, in device pixels
    // relative to the screen, in Capture's format. Null outside it.
    virtual QImage Piece(const QRect& device);
    // Draws `piece` (32-bit, device pixels, at its offset from the screen's
    // corner) into the picture kept by CaptureAsBackground, so that the server
    // shows it wherever it fills the window from then on. False where there
    // is no such picture.
    virtual bool DrawOnPicture(const QImage& piece);
};

// Qt's portable grab of the root window, through the display connection.
QImage GrabWithQt(const QWidget& onScreen);
