#include "AnnoyUnit.h"

#include <QScreen>
#include <QString>

#include "AnnoyBG.h"

TAnnoyForm::TAnnoyForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {
    // A caption bar without system menu, minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPixelSize(11);
    setFont(designed);
    setAutoFillBackground(true);
}

void TAnnoyForm::FormCreate() {
    setWindowTitle(QString::fromStdString(settings_.Title));
    resize(kOuterSize);
    // Centred on the screen; move() places the frame's corner.
    if (const QScreen* s = screen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - kOuterSize.width()) / 2, g.y() + (g.height() - kOuterSize.height()) / 2);
    }
    show();
}

void TAnnoyForm::paintEvent(QPaintEvent*) { FormPaint(); }

void TAnnoyForm::FormPaint() {
    // A window manager's frame is known only once the window is on the screen:
    // the first paint shrinks the client so the outer size is the designed one,
    // and the paint in the new size goes on.
    if (!fitted_) {
        fitted_ = true;
        if (FitOuterSize()) return;
    }
    // Queued: the paint is flushed to the display before the backdrop
    // photographs it.
    if (auto* backdrop = forms_.BackgroundForm)
        QMetaObject::invokeMethod(backdrop, &TBackgroundForm::ShowBackdrop, Qt::QueuedConnection);
}

bool TAnnoyForm::FitOuterSize() {
    const QRect outer = frameGeometry();
    if (outer.size() == kOuterSize) return false;
    const QSize frame = outer.size() - size();
    resize(kOuterSize - frame);
    move(outer.topLeft());
    return true;
}
