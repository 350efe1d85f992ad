#include "AnnoyUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QString>

#include "AnnoyBG.h"
#include "ConfigUnit.h"
#include "DialogFrame.h"
#include "FrameExtents.h"
#include "WindowDecorations.h"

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
    if (forms_.DrawnDialog) return StandInPicture();
    // Before the frame is asked for: the manager sizes the frame it will draw.
    ShowCaptionOnly(*this, true);
    // Mapped in its final size where the window manager tells its frame in
    // advance: a resize after mapping could be photographed half done.
    const std::optional<QMargins> frame = RequestFrameExtents(*this);
    const QSize client = kOuterSize.shrunkBy(frame.value_or(QMargins()));
    // Centred on the primary screen, wherever that monitor stands.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        setScreen(s);
        const QRect g = s->geometry();
        const QPoint outer(g.x() + (g.width() - kOuterSize.width()) / 2, g.y() + (g.height() - kOuterSize.height()) / 2);
        // A known frame: place the client inside it. Otherwise move() places the
        // frame's corner once the manager has drawn one.
        if (frame)
            setGeometry(QRect(outer + QPoint(frame->left(), frame->top()), client));
        else
            move(outer);
    }
    resize(client);
    show();
}

// Never shown: it only holds the place, title, font and colours the dialog is
// drawn with. Its place is its outer bounds, as a frame has no part in a
// window that was never mapped.
void TAnnoyForm::StandInPicture() {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        const jostl::Rect outer = jostl::CentredDialog({g.x(), g.y(), g.width(), g.height()});
        setGeometry(outer.left, outer.top, outer.width, outer.height);
    }
    // What the dialog's first paint would start, once the other windows exist.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The editor needs no picture and is an ordinary window the desktop places.
            if (settings_.ConfigMode) {
                if (auto* editor = forms_.ConfigForm) editor->show();
            } else if (auto* backdrop = forms_.BackgroundForm) {
                backdrop->ShowBackdrop();
            }
        },
        Qt::QueuedConnection);
}

void TAnnoyForm::paintEvent(QPaintEvent*) { FormPaint(); }

void TAnnoyForm::FormPaint() {
    if (!Placed()) return;
    // Queued: the paint is flushed to the display before the backdrop
    // photographs it.
    if (auto* backdrop = forms_.BackgroundForm)
        QMetaObject::invokeMethod(backdrop, &TBackgroundForm::ShowBackdrop, Qt::QueuedConnection);
}

void TAnnoyForm::resizeEvent(QResizeEvent*) {
    // The window manager's answer to the fitting; the paint in the new size follows.
    if (fit_ == Fit::Asked) fit_ = Fit::Done;
}

// A window manager's frame is known only once the window is on the screen:
// the first paint shrinks the client so the outer size is the designed one,
// and the photograph waits for the paint in that size.
bool TAnnoyForm::Placed() {
    if (fit_ == Fit::Done) return true;
    const QRect outer = frameGeometry();
    if (outer.size() == kOuterSize) {
        fit_ = Fit::Done;
        return true;
    }
    if (fit_ == Fit::NotAsked) {
        fit_ = Fit::Asked;
        resize(kOuterSize - (outer.size() - size()));
        move(outer.topLeft());
        // A manager that ignores the request (a tiling one) never answers:
        // then the dialog is photographed in the size it was given.
        QTimer::singleShot(kFitPatienceMs, this, &TAnnoyForm::StopFitting);
    }
    return false;
}

void TAnnoyForm::StopFitting() {
    if (fit_ != Fit::Asked) return;
    fit_ = Fit::Done;
    update();
}
