#pragma once
// The core's rectangles and Qt's, the same pixels.
#include <QRect>

#include "base/Geometry.h"

inline jostl::Rect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QRect QRectOf(const jostl::Rect& r) { return {r.left, r.top, r.width, r.height}; }
