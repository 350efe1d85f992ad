/*
 * Keeps the text in a member and draws it on every paint in the palette's foreground colour over a
 * filled window-coloured background; accepted presses stop there.
 */
#include "LineLabel.h"

#include <QMouseEvent>
#include <QPainter>

TLineLabel::TLineLabel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void TLineLabel::setText(const QString& text) {
    text_ = text;
    // Only schedules a repaint; paintEvent draws the new text later.
    update();
}

int TLineLabel::LineHeight() const { return fontMetrics().height(); }

void TLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic,
                     text_);
}

void TLineLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
