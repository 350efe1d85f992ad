#pragma once
class QPainter;
class QWidget;
namespace jostl {
struct Rect;
}

// Paints the dialog window as a desktop would frame it: raised frame, caption
// bar with the window's title and no border icons, client area in the window's
// colour. Where the parts go is the core's arithmetic; dialog lends its title,
// font and palette. The painter works in the coordinates of outer.
void PaintDrawnDialog(QPainter& painter, const QWidget& dialog, const jostl::Rect& outer);
