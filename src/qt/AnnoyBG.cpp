#include "AnnoyBG.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPushButton>
#include <QScreen>

#include <cmath>

#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "DesignedFonts.h"
#include "DesktopSurface.h"
#include "DialogLayout.h"
#include "JokeScreen.h"
#include "LineLabel.h"
#include "MonitorCover.h"
#include "Prefault.h"
#include "ProcessStart.h"
#include "ScreenCapture.h"
#include "ui_AnnoyBG.h"

using namespace jostl;

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

Size SizeOf(const QWidget* w) { return {w->width(), w->height()}; }

// A caption with its accelerator drawn, but no Alt+letter shortcut registered:
// the backdrop matches accelerator keys itself, plain or with Alt, the way the
// joke's buttons have always answered them.
void SetCaption(QPushButton* button, const QString& caption) {
    button->setText(caption);
    button->setShortcut(QKeySequence());
}

}  // namespace

TBackgroundForm::TBackgroundForm(JokeSettings& settings, Forms& forms)
    : settings_(settings), forms_(forms), ui(std::make_unique<Ui::TBackgroundForm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Every pixel comes from the picture: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont designed = font();
    designed.setPixelSize(11);  // Designer's font property knows only points
    setFont(designed);
    for (QPushButton* b : {ui->ExitButton, ui->ButtonA, ui->ButtonB, ui->ButtonC}) SetCaption(b, b->text());
    for (QPushButton* b : {ui->ExitButton, ui->ButtonA, ui->ButtonB, ui->ButtonC}) b->installEventFilter(this);
    connect(ui->ButtonA, &QPushButton::clicked, this, &TBackgroundForm::ButtonAClick);
    connect(ui->ButtonB, &QPushButton::clicked, this, &TBackgroundForm::ButtonBClick);
    connect(ui->ButtonC, &QPushButton::clicked, this, &TBackgroundForm::ButtonCClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TBackgroundForm::ExitButtonClick);
}

TBackgroundForm::~TBackgroundForm() = default;

void TBackgroundForm::SetScreenCapture(std::unique_ptr<ScreenCapture> capture) { capture_ = std::move(capture); }

void TBackgroundForm::SetProcessStarter(std::unique_ptr<ProcessStarter> starter) { starter_ = std::move(starter); }

void TBackgroundForm::FormCreate() {
    JostlApplication::SetTitle(Qs(settings_.Title));
    setWindowTitle(Qs(settings_.Title));
    firstPaintPending_ = true;
    if (!capture_) capture_ = MakeScreenCapture();
    if (!starter_) starter_ = MakeProcessStarter();
    ui->ExitButton->setFocus();
}

void TBackgroundForm::ShowBackdrop() {
    if (!desktopTaken_) {
        TakeDesktop();
        desktopTaken_ = true;
    }
    ShowCovers();
    showFullScreen();
    raise();
    activateWindow();
}

// The steps that depend on the dialog's place run once it is on the screen:
// only then does a window manager's frame count in its outer bounds.
void TBackgroundForm::TakeDesktop() {
    QScreen* screen = forms_.AnnoyForm->screen();
    const QRect area = screen ? screen->geometry() : QRect();
    // In the backdrop's coordinates, which are those of the dialog's screen
    // wherever that monitor stands.
    const QRect outer = forms_.AnnoyForm->frameGeometry().translated(-area.topLeft());
    dialog_ = {outer.x(), outer.y(), outer.width(), outer.height()};
    ComputeHomePositions();
    FillJumpTables();
    if (screen) setScreen(screen);
    CaptureDesktop();
    // Every other monitor frozen too; the editor needs none.
    // In a Wayland session the joke keeps to the dialog's monitor: sway left
    // both of two full-screen windows shown together unmapped, hiding it all.
    if (!settings_.ConfigMode && !forms_.DrawnDialog) {
        covers_ = CoverOtherMonitors(screen, this);
        for (TMonitorCover* cover : covers_) connect(cover, &TMonitorCover::Clicked, this, &TBackgroundForm::MinimiseProgram);
    }
    setGeometry(area);
    SetUpLines();
}

void TBackgroundForm::ShowCovers() {
    for (TMonitorCover* cover : covers_) cover->ShowCover();
}

void TBackgroundForm::ComputeHomePositions() {
    home_ = jostl::ComputeHomePositions(dialog_, {SizeOf(ui->ButtonA), SizeOf(ui->ButtonB), SizeOf(ui->ButtonC)},
                                        SizeOf(ui->ExitButton));
}

void TBackgroundForm::FillJumpTables() {
    const QScreen* screen = forms_.AnnoyForm->screen();
    const QSize size = screen ? screen->size() : QSize();
    jumpTables_ = jostl::FillJumpTables(home_, dialog_, {SizeOf(ui->ButtonA), SizeOf(ui->ButtonB), SizeOf(ui->ButtonC)},
                                        size.width(), size.height());
}

void TBackgroundForm::CaptureDesktop() {
    // At a fractional scale factor Qt rounds the controls' native windows a
    // pixel past what it paints: that seam would show. Those scales paint the
    // picture themselves.
    // A picture taken before any window existed is the program's own to paint;
    // the surface would make every control a native window, and on Wayland
    // those get no pointer moves.
    const qreal dpr = devicePixelRatioF();
    auto* surface = dpr == std::round(dpr) && !forms_.DrawnDialog ? new DesktopSurface(this) : nullptr;
    if (!surface || !capture_->CaptureAsBackground(*forms_.AnnoyForm, *surface)) {
        delete surface;
        desktopImage_ = capture_->Capture(*forms_.AnnoyForm);
        return;
    }
    surface_ = surface;
    surface_->setGeometry(rect());
    surface_->lower();
    connect(surface_, &DesktopSurface::Painted, this, &TBackgroundForm::FormPaint);
    // The controls get windows of their own over the surface: the server
    // then shows the picture wherever they are not, also where a button was.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != surface_) control->setAttribute(Qt::WA_NativeWindow);
    }
}

void TBackgroundForm::SetUpLines() {
    ui->ExitButton->move(home_.exit.left, home_.exit.top);
    const auto labels = Labels();
    const auto& fonts = settings_.Fonts;
    // Per attribute, as the lines were always set up: names, then styles, then sizes.
    for (int n = 0; n < kLineCount; ++n) {
        QFont f = labels[n]->font();
        f.setFamily(InstalledFamilyOr(Qs(fonts[n].Name), font().family()));
        labels[n]->setFont(f);
    }
    for (int n = 0; n < kLineCount; ++n) {
        QFont f = labels[n]->font();
        const FontStyleSet style = fonts[n].Style;
        f.setBold(style.Has(FontStyleSet::Bold));
        f.setItalic(style.Has(FontStyleSet::Italic));
        f.setUnderline(style.Has(FontStyleSet::Underline));
        f.setStrikeOut(style.Has(FontStyleSet::StrikeOut));
        labels[n]->setFont(f);
    }
    for (int n = 0; n < kLineCount; ++n) {
        if (const auto points = LinePointSize(fonts[n].Size)) {
            QFont f = labels[n]->font();
            f.setPointSize(*points);
            labels[n]->setFont(f);
        }
    }
    std::array<std::int32_t, kLineCount> heights{};
    for (int n = 0; n < kLineCount; ++n) {
        labels[n]->setText(Qs(settings_.Lines[n]));
        heights[n] = labels[n]->LineHeight();
    }
    const auto places = StackLines(dialog_, heights);
    for (int n = 0; n < kLineCount; ++n) labels[n]->setGeometry(places[n].left, places[n].top, places[n].width, places[n].height);
}

void TBackgroundForm::paintEvent(QPaintEvent*) { FormPaint(); }

void TBackgroundForm::resizeEvent(QResizeEvent*) {
    if (surface_) surface_->setGeometry(rect());
}

// Called by the backdrop's paint or, where the display server draws the
// picture, by the surface's.
void TBackgroundForm::FormPaint() {
    if (settings_.ConfigMode) {
        forms_.AnnoyForm->hide();
        hide();
        if (forms_.ConfigForm) forms_.ConfigForm->show();
        return;
    }
    ShowCovers();
    if (!surface_) PaintPicture();
    if (firstPaintPending_) {
        FirstPaintSetup();
        firstPaintPending_ = false;
    }
    ui->ExitButton->setDefault(true);
    for (int button = ButtonA; button <= ButtonC; ++button) JokeButtonAt(button)->setDefault(false);
}

void TBackgroundForm::PaintPicture() {
    QPainter painter(this);
    // One to one onto the device: the picture is in device pixels, which
    // any scaling would blur.
    const qreal dpr = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    // A straight copy: the picture's alpha byte is whatever the display left there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The backing store is fresh and as large as the screen: map its pages at once.
    if (firstPaintPending_) {
        if (const auto* store = dynamic_cast<const QImage*>(painter.paintEngine()->paintDevice()))
            PrefaultForWriting(store->constBits(), std::size_t(store->sizeInBytes()));
    }
    painter.drawImage(0, 0, desktopImage_);
    const QRect device(QPoint(0, 0), (QSizeF(size()) * dpr).toSize());
    for (const QRect& bare : QRegion(device).subtracted(QRegion(desktopImage_.rect())))
        painter.fillRect(bare, palette().color(QPalette::Window));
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

void TBackgroundForm::FirstPaintSetup() {
    // The dialog lives on in the picture. Withdrawn, it cannot be raised over
    // the backdrop when the program is restored, and the program keeps one
    // task-bar entry.
    forms_.AnnoyForm->hide();
    ui->ButtonA->setVisible(true);
    for (int button = ButtonA; button <= ButtonC; ++button)
        JokeButtonAt(button)->move(home_.joke[button].left, home_.joke[button].top);
    const JokeCaptions captions = CaptionsFor(settings_);
    SetCaption(ui->ExitButton, Qs(captions.Exit));
    for (int button = ButtonA; button <= ButtonC; ++button) {
        SetCaption(JokeButtonAt(button), Qs(captions.Joke[button]));
        if (!captions.Shown[button]) JokeButtonAt(button)->hide();
    }
}

void TBackgroundForm::mousePressEvent(QMouseEvent* event) { FormMouseDown(event->position().toPoint()); }

void TBackgroundForm::FormMouseDown(const QPoint& at) {
    // Backdrop coordinates: those of the dialog's screen, wherever it stands.
    if (!ClickMinimises(dialog_, at.x(), at.y())) return;
    MinimiseProgram();
}

void TBackgroundForm::MinimiseProgram() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) w->showMinimized();
    }
}

bool TBackgroundForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && surface_) {
        // The surface and the buttons have windows of their own, painted in
        // no fixed order: whichever comes first does the first paint's work,
        // so no button is ever seen before it.
        if (firstPaintPending_) FormPaint();
        PaintPictureUnder(static_cast<QWidget*>(watched));
    }
    if (event->type() == QEvent::MouseMove) {
        if (watched == ui->ButtonA) ButtonAMouseMove();
        else if (watched == ui->ButtonB) ButtonBMouseMove();
        else if (watched == ui->ButtonC) ButtonCMouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void TBackgroundForm::Jump(jostl::JokeButton button) {
    const Point& place = jumpIndex_[button].Next(jumpTables_[button]);
    JokeButtonAt(button)->move(place.left, place.top);
}

void TBackgroundForm::ButtonAClick() { ui->ButtonA->hide(); }
void TBackgroundForm::ButtonBClick() { ui->ButtonB->hide(); }
void TBackgroundForm::ButtonCClick() { ui->ButtonC->hide(); }

void TBackgroundForm::ExitButtonClick() {
    StartCommandLine(*starter_, Qs(settings_.RunCommand));
    JostlApplication::Terminate();
}

void TBackgroundForm::keyPressEvent(QKeyEvent* event) {
    if (!ClickForKey(*event)) QWidget::keyPressEvent(event);
}

bool TBackgroundForm::ClickForKey(const QKeyEvent& event) {
    KeyPress key;
    const Qt::KeyboardModifiers mods = event.modifiers();
    key.shift = mods & Qt::ShiftModifier;
    key.alt = mods & Qt::AltModifier;
    key.ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const int k = event.key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        key.kind = KeyPress::Kind::Enter;
    } else if (k > 0 && k < Qt::Key_Escape) {
        // A character key: Qt names it by its upper-case character.
        key.kind = KeyPress::Kind::Character;
        key.character = char32_t(k);
    }
    QPushButton* const buttons[] = {ui->ExitButton, ui->ButtonA, ui->ButtonB, ui->ButtonC};
    std::array<std::string, kScreenButtons> captions;
    std::array<ButtonState, kScreenButtons> states;
    for (int b = 0; b < kScreenButtons; ++b) {
        captions[b] = buttons[b]->text().toStdString();
        states[b] = {captions[b], buttons[b]->isVisible() && buttons[b]->isEnabled()};
    }
    const std::optional<ScreenButton> target = ButtonForKey(key, states);
    if (!target) return false;
    buttons[int(*target)]->click();
    return true;
}

QPushButton* TBackgroundForm::JokeButtonAt(int button) const {
    switch (button) {
    case ButtonA: return ui->ButtonA;
    case ButtonB: return ui->ButtonB;
    case ButtonC: return ui->ButtonC;
    }
    return nullptr;
}

std::array<TLineLabel*, kLineCount> TBackgroundForm::Labels() const {
    return {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7};
}
