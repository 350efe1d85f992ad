#include "windows/AnnoyUnit.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTimer>

#include "forms/QtText.h"
#include "x11/FrameExtents.h"
#include "x11/WindowDecorations.h"

namespace {
jostl::Rect CentredOn(const QScreen& s) {
    const QRect g = s.geometry();
    return jostl::CentredDialog({g.x(), g.y(), g.width(), g.height()});
}
}  // namespace

TAnnoyForm::TAnnoyForm() : form_(*this, jostl::Form::Dialog) {
    setAutoFillBackground(true);
    // Shown at once: its looks are needed now.
    form_.ApplyLooks();
}

void TAnnoyForm::FormCreate() { joke_->DialogCreate(); }

void TAnnoyForm::ShowOnScreen() {
    // Before the frame is asked for: the manager sizes the frame it will draw.
    form_.AskForDecorations();
    // Nothing is asked, looked at or waited for where no window manager runs.
    activationExpected_ = WindowManagerActivates();
    if (activationExpected_) AskToFloat(*this);
    composited_ = ScreenComposited(*this);
    if (composited_) AskForNoShadow(*this);
    // Mapped in its final size where the window manager tells its frame in
    // advance: a resize after mapping could be photographed half done.
    const std::optional<QMargins> frame = RequestFrameExtents(*this);
    const jostl::Size outer = jostl::DialogOuterSize();
    const QSize client = QSize(outer.width, outer.height).shrunkBy(frame.value_or(QMargins()));
    // Centred on the primary screen, wherever that monitor stands.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        designedScreen_ = s;
        setScreen(s);
        const jostl::Rect r = CentredOn(*s);
        const QPoint outer(r.left, r.top);
        // A known frame: place the client inside it. Otherwise move() places the
        // frame's corner once the manager has drawn one.
        if (frame)
            setGeometry(QRect(outer + QPoint(frame->left(), frame->top()), client));
        else
            move(outer);
    }
    resize(client);
    if (activationExpected_) qApp->installNativeEventFilter(this);
    show();
}

void TAnnoyForm::PlaceUnshown(QScreen* s) {
    if (s) {
        designedScreen_ = s;
        setScreen(s);
        const jostl::Rect outer = CentredOn(*s);
        setGeometry(outer.left, outer.top, outer.width, outer.height);
    }
}

void TAnnoyForm::SetCaption(std::string_view title) { setWindowTitle(Qs(title)); }

// Asked of the window manager each time: a frame read once may be one it
// drew around the window before it had its size.
QMargins TAnnoyForm::Frame() const {
    if (const std::optional<QMargins> device = activationExpected_ ? FrameExtentsNow(*this) : std::nullopt) {
        const qreal dpr = devicePixelRatioF();
        return QMargins(qRound(device->left() / dpr), qRound(device->top() / dpr), qRound(device->right() / dpr),
                        qRound(device->bottom() / dpr));
    }
    // A manager that does not tell: where the toolkit found a frame.
    const QRect outer = frameGeometry(), client = geometry();
    const QMargins found(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    const bool sane = found.left() >= 0 && found.top() >= 0 && found.right() >= 0 && found.bottom() >= 0;
    return sane ? found : QMargins();
}

jostl::Rect TAnnoyForm::OuterBounds() const {
    // In the backdrop's coordinates, which are those of the dialog's screen
    // wherever that monitor stands.
    const QScreen* s = screen();
    const QRect outer = geometry().marginsAdded(Frame()).translated(s ? -s->geometry().topLeft() : QPoint());
    return {outer.x(), outer.y(), outer.width(), outer.height()};
}

std::optional<std::int32_t> TAnnoyForm::ClientTop() const {
    const QScreen* s = screen();
    return geometry().top() - (s ? s->geometry().top() : 0);
}

// The window exists but the editor is not mapped yet, so its own frame is
// unknown; a window manager frames both alike, so the client area goes where
// the dialog's was and the frame follows.
jostl::Rect TAnnoyForm::Placement() const {
    const QRect g = geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void TAnnoyForm::HideDialog() {
    qApp->removeNativeEventFilter(this);
    hide();
}

void TAnnoyForm::paintEvent(QPaintEvent*) { FormPaint(); }

void TAnnoyForm::FormPaint() {
    // Queued: the paint is flushed to the display before the backdrop
    // photographs it.
    QMetaObject::invokeMethod(this, [this] { joke_->DialogPainted(); }, Qt::QueuedConnection);
}

void TAnnoyForm::resizeEvent(QResizeEvent*) {
    if (joke_) joke_->DialogResized();
}

void TAnnoyForm::moveEvent(QMoveEvent*) {
    if (joke_) joke_->DialogResized();
}

// The client area inside the frame as it is now, centred as designed; asked
// for the client's own place, so no manager's idea of gravity moves it. On
// the monitor it was put on: while KWin frames it, its frame stands for a
// moment at the desktop's origin, on another monitor, and a fit there would
// make that lasting.
void TAnnoyForm::FitOuterSize(jostl::Size outer) {
    QRect target(geometry().marginsAdded(Frame()).topLeft(), QSize(outer.width, outer.height));
    if (const QScreen* s = designedScreen_ ? designedScreen_.data() : screen()) {
        const jostl::Rect r = CentredOn(*s);
        target.moveTopLeft(QPoint(r.left, r.top));
    }
    setGeometry(target.marginsRemoved(Frame()));
}

void TAnnoyForm::StartFitPatience(int milliseconds) {
    QTimer::singleShot(milliseconds, this, [this] { joke_->FitPatienceOver(); });
}

void TAnnoyForm::Repaint() { update(); }

bool TAnnoyForm::ShownAsPainted() const { return !composited_ || !isVisible() || ScreenShows(*this); }

// About one frame of a screen at 60 to 100 Hz.
void TAnnoyForm::CheckShownSoon() {
    if (checkPending_) return;
    checkPending_ = true;
    QTimer::singleShot(10, this, [this] {
        checkPending_ = false;
        joke_->DialogPainted();
    });
}

void TAnnoyForm::StartShowPatience(int milliseconds) {
    QTimer::singleShot(milliseconds, this, [this] { joke_->ShowPatienceOver(); });
}

// Active once the window manager names it the active window: it draws the
// caption as it does so, and only after the program is told it has the
// keyboard.
bool TAnnoyForm::Activated() const {
    return !activationExpected_ || (isActiveWindow() && ActiveWindowIs(*this));
}

void TAnnoyForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && joke_) joke_->DialogActivated();
    QWidget::changeEvent(event);
}

bool TAnnoyForm::Framed() const { return !activationExpected_ || WindowFramed(*this); }

bool TAnnoyForm::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
    if (joke_ && IsActiveWindowChange(message)) joke_->DialogActivated();
    // Judged again by a paint once framed.
    if (IsFramingChange(message, *this)) update();
    return false;
}
