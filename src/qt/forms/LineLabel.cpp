/*
 * A self-painted one-line label with two modes. It draws its text in the palette's foreground
 * colour, or, once ShowPicture is given an image, it copies that image unchanged until setText
 * clears it. Picture renders the widget at device resolution, so its result can be passed back to
 * ShowPicture.
 */
#include "forms/LineLabel.h"

#include <QMouseEvent>
#include <QPainter>

TLineLabel::TLineLabel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void TLineLabel::setText(const QString& text) {
    text_ = text;
    // Dropping the picture makes paintEvent draw the new text instead of the old image.
    picture_ = QImage();
    update();
}

QImage TLineLabel::Picture() const {
    const qreal dpr = devicePixelRatioF();
    // The backing store's own format, so the text is drawn as it would be there.
    QImage picture((QSizeF(size()) * dpr).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(dpr);
    // render is non-const, hence the cast. The ratio stays set while rendering so text is drawn at
    // device resolution, then it is reset to 1 so the image's size reads in device pixels.
    const_cast<TLineLabel*>(this)->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    picture.setDevicePixelRatio(1);
    return picture;
}

void TLineLabel::ShowPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

int TLineLabel::LineHeight() const { return fontMetrics().height(); }

void TLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull()) {
        // One to one onto the device, as the display shows it.
        painter.setWorldTransform(QTransform::fromScale(1 / devicePixelRatioF(), 1 / devicePixelRatioF()));
        // Source mode copies the pixels as they are, with no blending over the filled background.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture_);
        return;
    }
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic,
                     text_);
}

void TLineLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
