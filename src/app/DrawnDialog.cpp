/*
 * Paints a dialog's frame by hand: the jostl::DrawDialogFrame geometry filled with the widget's
 * palette, then a caption bar shading from the highlight colour to a lighter tone, then the bold
 * title elided to fit.
 */
#include "DrawnDialog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <qdrawutil.h>

#include "DialogFrame.h"

namespace {
QRect Rect(const jostl::Bounds& b) { return QRect(b.left, b.top, b.width, b.height); }
}  // namespace

void PaintDrawnDialog(QPainter& painter, const QWidget& dialog, const jostl::Bounds& outer) {
    const jostl::DrawnFrame f = jostl::DrawDialogFrame(outer);
    const QPalette& palette = dialog.palette();
    // Saved and restored so the caller's painter keeps its own clip, font and pen after this
    // paint.
    painter.save();
    // Frame face everywhere first; the raised edge is drawn over its rim.
    const QBrush face = palette.brush(QPalette::Button);
    qDrawWinPanel(&painter, Rect(f.outer), palette, false, &face);
    painter.fillRect(Rect(f.client), palette.brush(QPalette::Window));

    const QRect caption = Rect(f.caption);
    QLinearGradient bar(caption.topLeft(), caption.topRight());
    bar.setColorAt(0, palette.color(QPalette::Active, QPalette::Highlight));
    // lighter(150) makes the right end of the bar half again as bright as the left.
    bar.setColorAt(1, palette.color(QPalette::Active, QPalette::Highlight).lighter(150));
    painter.fillRect(caption, bar);

    QFont font = dialog.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    const QRect title = Rect(f.title);
    // The clip keeps any glyph overhang inside the title rectangle.
    painter.setClipRect(title);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(dialog.windowTitle(), Qt::ElideRight, title.width()));
    painter.restore();
}
