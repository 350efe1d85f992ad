#include "windows/AnnoyBG.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <vector>

#include "capture/ScreenCapture.h"
#include "forms/DesignedFonts.h"
#include "forms/KeyOf.h"
#include "forms/LineLabel.h"
#include "forms/QtText.h"
#include "process/Prefault.h"
#include "windows/DesktopSurface.h"
#include "windows/FrozenPicture.h"
#include "windows/MonitorCover.h"
#include "x11/WindowDecorations.h"
#include "x11/XcbPicture.h"

using namespace jostl;

namespace {

// A caption with its accelerator drawn, but no Alt+letter shortcut registered:
// the joke matches accelerator keys itself, plain or with Alt, the way its
// buttons have always answered them.
void SetAccelCaption(QPushButton* button, const QString& caption) {
    button->setText(caption);
    button->setShortcut(QKeySequence());
}

}  // namespace

TBackgroundForm::TBackgroundForm(std::unique_ptr<ScreenCapture> capture, const QWidget& dialog)
    : form_(*this, Form::Backdrop), capture_(std::move(capture)), dialog_(&dialog) {
    // Every pixel comes from the picture: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Shown at once: its looks are needed now.
    form_.ApplyLooks();
    for (ControlId b : backdrop::kButtons) {
        SetAccelCaption(Button(b), Button(b)->text());
        Button(b)->installEventFilter(this);
    }
    // The joke buttons follow the pointer, and never take the keyboard from Quit.
    for (ControlId b : {backdrop::ButtonA, backdrop::ButtonB, backdrop::ButtonC}) {
        Button(b)->setFocusPolicy(Qt::NoFocus);
        Button(b)->setMouseTracking(true);
    }
    connect(Button(backdrop::ButtonA), &QPushButton::clicked, this, &TBackgroundForm::ButtonAClick);
    connect(Button(backdrop::ButtonB), &QPushButton::clicked, this, &TBackgroundForm::ButtonBClick);
    connect(Button(backdrop::ButtonC), &QPushButton::clicked, this, &TBackgroundForm::ButtonCClick);
    connect(Button(backdrop::ExitButton), &QPushButton::clicked, this, &TBackgroundForm::ExitButtonClick);
}

TBackgroundForm::~TBackgroundForm() = default;

void TBackgroundForm::FormCreate() {
    joke_->BackdropCreate();
    form_.ActiveControl()->setFocus();
}

void TBackgroundForm::SetCaption(std::string_view title) { setWindowTitle(Qs(title)); }

Size TBackgroundForm::ScreenSize() const {
    const QScreen* screen = dialog_ ? dialog_->screen() : nullptr;
    const QSize size = screen ? screen->size() : QSize();
    return {size.width(), size.height()};
}

Size TBackgroundForm::ButtonSize(ControlId button) const {
    const QPushButton* b = Button(button);
    return {b->width(), b->height()};
}

void TBackgroundForm::TakePhotograph(bool coverOtherMonitors) {
    QScreen* screen = dialog_ ? dialog_->screen() : nullptr;
    if (screen) setScreen(screen);
    CaptureDesktop();
    if (coverOtherMonitors) {
        covers_ = CoverOtherMonitors(*capture_, screen, this);
        if (covers_) {
            connect(covers_.get(), &MonitorCovers::Clicked, this, [this](QPoint global) {
                // Backdrop coordinates: those of the dialog's screen; another monitor is outside it.
                const QPoint at = global - geometry().topLeft();
                joke_->MouseDown(at.x(), at.y());
            });
        }
    }
    setGeometry(screen ? screen->geometry() : QRect());
}

void TBackgroundForm::CaptureDesktop() {
    // At a fractional scale factor Qt rounds the controls' native windows a
    // pixel past what it paints: that seam would show. Those scales paint the
    // picture themselves.
    const qreal dpr = devicePixelRatioF();
    if (dpr != std::round(dpr) || !capture_->KeepsPictureInServer()) {
        desktopImage_ = capture_->Capture(*dialog_);
        return;
    }
    // The controls ride on the surface, the lines inside its window. Only the
    // buttons, which jump and hide, get windows of their own: the server then
    // shows the picture again wherever a button was.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    surface_ = KeepPictureInServer(*this, *capture_, *dialog_, std::vector<QWidget*>(controls.begin(), controls.end()));
    if (!surface_) {
        desktopImage_ = capture_->Capture(*dialog_);
        return;
    }
    connect(surface_, &DesktopSurface::Painted, this, &TBackgroundForm::FormPaint);
    for (ControlId b : backdrop::kButtons) Button(b)->setAttribute(Qt::WA_NativeWindow);
}

void TBackgroundForm::ShowCovers() {
    if (covers_) covers_->Show();
}

// The server fills every exposed part of the surface from its picture: a
// button that moved off, a restore, the first map before any paint of ours.
// With the lines drawn into it, every such exposure shows them too.
void TBackgroundForm::PutLinesOnPicture() {
    linesOnPicture_ = true;
    const qreal dpr = devicePixelRatioF();
    for (int n = 0; n < kLineCount; ++n) {
        TLineLabel* line = Label(n);
        QImage picture = line->Picture();
        picture.setOffset((QPointF(line->mapTo(surface_, QPoint(0, 0))) * dpr).toPoint());
        if (!capture_->DrawOnPicture(picture)) return;
        line->ShowPicture(picture);
    }
}

void TBackgroundForm::ShowBackdrop() {
    if (surface_ && !linesOnPicture_) PutLinesOnPicture();
    ShowCovers();
    // The display fills the window with its picture as it maps, before the
    // first paint arrives: never a black frame first.
    if (!surface_ && !backgroundOffered_) {
        backgroundOffered_ = true;
        // Where the dialog is drawn on the picture (through Xwayland) that is
        // the first frame; elsewhere the first paint shows it.
        if (!capture_->PhotographsDialogWindow()) {
            if (QGuiApplication::platformName() == QLatin1String("xcb")) SetBackgroundPicture(*this, FirstFrame());
        } else {
            SetBackgroundPicture(*this, desktopImage_);
        }
    }
    showFullScreen();
    raise();
    activateWindow();
    // Through Xwayland the bubbles are the Wayland compositor's, out of an X
    // client's reach.
    if (capture_->PhotographsDialogWindow()) KeepNotificationsBelowFullScreen(*this);
}

// The first paint, done now into an image, lines and buttons included: as
// the window's background the display shows it the moment it maps, where the
// picture alone would show a bare dialog until Qt's paint arrives. Only where
// no real dialog stands: the first paint withdraws it.
QImage TBackgroundForm::FirstFrame() {
    const qreal dpr = devicePixelRatioF();
    QImage frame((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(dpr);
    render(&frame);
    frame.setDevicePixelRatio(1.0);
    return frame;
}

bool TBackgroundForm::BackdropShown() const { return isVisible() && !isMinimized(); }

void TBackgroundForm::HideBackdrop() { hide(); }

void TBackgroundForm::PlaceButton(ControlId button, Point place) { Button(button)->move(place.left, place.top); }

void TBackgroundForm::SetButtonCaption(ControlId button, std::string_view caption) {
    SetAccelCaption(Button(button), Qs(caption));
}

void TBackgroundForm::ShowButton(ControlId button, bool shown) { Button(button)->setVisible(shown); }

void TBackgroundForm::MakeExitDefault() {
    for (ControlId b : backdrop::kButtons) Button(b)->setDefault(b == backdrop::ExitButton);
}

void TBackgroundForm::SetLineFace(int line, std::string_view face) {
    QFont f = Label(line)->font();
    f.setFamily(InstalledFamilyOr(Qs(face), font().family()));
    Label(line)->setFont(f);
}

void TBackgroundForm::SetLineStyle(int line, FontStyleSet style) {
    QFont f = Label(line)->font();
    f.setBold(style.Has(FontStyleSet::Bold));
    f.setItalic(style.Has(FontStyleSet::Italic));
    f.setUnderline(style.Has(FontStyleSet::Underline));
    f.setStrikeOut(style.Has(FontStyleSet::StrikeOut));
    Label(line)->setFont(f);
}

void TBackgroundForm::SetLinePoints(int line, std::int32_t points) {
    QFont f = Label(line)->font();
    f.setPointSize(points);
    Label(line)->setFont(f);
}

void TBackgroundForm::SetLineText(int line, std::string_view text) { Label(line)->setText(Qs(text)); }

std::int32_t TBackgroundForm::LineHeight(int line) const { return Label(line)->LineHeight(); }

void TBackgroundForm::PlaceLine(int line, const Rect& b) { Label(line)->setGeometry(b.left, b.top, b.width, b.height); }

void TBackgroundForm::paintEvent(QPaintEvent*) {
    painting_ = true;
    FormPaint();
    painting_ = false;
}

void TBackgroundForm::resizeEvent(QResizeEvent*) {
    if (surface_) surface_->setGeometry(rect());
}

// Called by the backdrop's paint or, where the display server draws the
// picture, by the surface's.
void TBackgroundForm::FormPaint() { joke_->BackdropPainted(); }

void TBackgroundForm::PaintPicture() {
    // A paint the minimise itself brings (IceWM's) must not bring the covers back.
    if (!isMinimized()) ShowCovers();
    if (surface_ || !painting_) return;
    QPainter painter(this);
    // The backing store is fresh and as large as the screen: map its pages at once.
    if (!prefaulted_) {
        prefaulted_ = true;
        if (const auto* store = dynamic_cast<const QImage*>(painter.paintEngine()->paintDevice()))
            PrefaultForWriting(store->constBits(), std::size_t(store->sizeInBytes()));
    }
    PaintFrozenPicture(painter, *this, desktopImage_);
}

// A button's rounded corners show what is behind it; over the server's
// surface that is nothing Qt painted, so it is read back from the picture.
void TBackgroundForm::PaintPictureUnder(QWidget* control) {
    QPainter painter(control);
    const QTransform toDevice = painter.deviceTransform();
    const QImage piece = capture_->Piece(toDevice.mapRect(QRectF(control->rect())).toAlignedRect());
    painter.setWorldTransform(toDevice.inverted());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(piece.offset(), piece);
}

void TBackgroundForm::mousePressEvent(QMouseEvent* event) { FormMouseDown(event->position().toPoint()); }

// Backdrop coordinates: those of the dialog's screen, wherever it stands.
void TBackgroundForm::FormMouseDown(const QPoint& at) { joke_->MouseDown(at.x(), at.y()); }

bool TBackgroundForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && surface_) {
        // The surface and the buttons have windows of their own, painted in
        // no fixed order: whichever comes first does the first paint's work,
        // so no button is ever seen before it.
        joke_->BackdropControlPainting();
        PaintPictureUnder(static_cast<QWidget*>(watched));
    }
    if (event->type() == QEvent::MouseMove) {
        if (const std::optional<ControlId> button = form_.IdOf(watched)) ButtonMouseMove(*button);
    }
    return QWidget::eventFilter(watched, event);
}

void TBackgroundForm::keyPressEvent(QKeyEvent* event) {
    if (!joke_->KeyPressed(KeyOf(*event))) QWidget::keyPressEvent(event);
}

QPushButton* TBackgroundForm::Button(ControlId button) const { return form_.Get<QPushButton>(button); }

TLineLabel* TBackgroundForm::Label(int line) const { return form_.Get<TLineLabel>(backdrop::Label(line)); }
