/*
 * Sets the attributes that keep Qt from painting this native window itself, and turns each paint
 * event into Painted.
 */
#include "DesktopSurface.h"

DesktopSurface::DesktopSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DesktopSurface::paintEvent(QPaintEvent*) { emit Painted(); }
