#include "windows/DesktopSurface.h"

namespace {

// Another parent at the same places, each control shown or hidden as before
// and the keyboard focus where it was.
void Move(const std::vector<QWidget*>& controls, QWidget* from, QWidget* to) {
    QWidget* const focused = from ? from->focusWidget() : nullptr;
    for (QWidget* control : controls) {
        const bool hidden = control->isHidden();
        control->setParent(to);
        control->setHidden(hidden);
    }
    if (focused) focused->setFocus();
}

}  // namespace

DesktopSurface::DesktopSurface(QWidget* parent, const std::vector<QWidget*>& carried)
    : QWidget(parent), carried_(carried) {
    if (parent) setGeometry(parent->rect());
    Move(carried_, parent, this);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DesktopSurface::Release() {
    Move(carried_, this, parentWidget());
    carried_.clear();
}

void DesktopSurface::paintEvent(QPaintEvent*) { emit Painted(); }
