/*
 * Paints a dialog frame into a picture. The core's DrawDialogFrame splits outer into frame,
 * client, caption and title rectangles, and each is filled with the dialog's palette, font and
 * title.
 */
#include "capture/DrawnDialog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <qdrawutil.h>

#include "joke/DialogFrame.h"

namespace {
QRect ToQRect(const jostl::Rect& b) { return QRect(b.left, b.top, b.width, b.height); }
}  // namespace

void PaintDrawnDialog(QPainter& painter, const QWidget& dialog, const jostl::Rect& outer) {
    const jostl::DrawnFrame f = jostl::DrawDialogFrame(outer);
    const QPalette& palette = dialog.palette();
    // Restored at the end, so the clip, font and pen set below do not reach the caller's painter.
    painter.save();
    // Frame face everywhere first; the raised edge is drawn over its rim.
    const QBrush face = palette.brush(QPalette::Button);
    qDrawWinPanel(&painter, ToQRect(f.outer), palette, false, &face);
    painter.fillRect(ToQRect(f.client), palette.brush(QPalette::Window));

    const QRect caption = ToQRect(f.caption);
    QLinearGradient bar(caption.topLeft(), caption.topRight());
    // The Active group makes the caption look focused, whatever state the widget is in.
    bar.setColorAt(0, palette.color(QPalette::Active, QPalette::Highlight));
    bar.setColorAt(1, palette.color(QPalette::Active, QPalette::Highlight).lighter(150));
    painter.fillRect(caption, bar);

    QFont font = dialog.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    const QRect title = ToQRect(f.title);
    // The clip keeps glyph overhang inside the title rectangle.
    painter.setClipRect(title);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(dialog.windowTitle(), Qt::ElideRight, title.width()));
    painter.restore();
}
