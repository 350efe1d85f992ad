#pragma once
// What the backdrop and the covers share of showing a frozen picture: kept in
// the display server behind a surface it paints by itself, or held by the
// window and painted one to one.
#include <vector>

class DesktopSurface;
class QImage;
class QPainter;
class QWidget;
class ScreenCapture;

// Photographs `onScreen`'s screen in `capture`'s way and keeps the picture in
// the display server as the background of a surface filling `window`, which
// carries `carried`. Null, and nothing left behind, where the way cannot.
DesktopSurface* KeepPictureInServer(QWidget& window, ScreenCapture& capture, const QWidget& onScreen,
                                    const std::vector<QWidget*>& carried = {});

// Paints `picture` (device pixels) one to one onto the window's device, any
// scaling would blur it, and the window's colour where it does not reach.
void PaintFrozenPicture(QPainter& painter, const QWidget& window, const QImage& picture);
