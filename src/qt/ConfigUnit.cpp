#include "ConfigUnit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigLayout.h"
#include "EditorRules.h"
#include "GetTitle.h"
#include "SystemLook.h"
#include "ui_ConfigUnit.h"

namespace {

jostl::Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRect ToQRect(const jostl::Rect& r) { return {r.left, r.top, r.width, r.height}; }

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Enter with Shift types a carriage return; without modifiers the default
// button takes it before it becomes a character, and Ctrl+Enter types a line feed.
bool IsTypedCarriageReturn(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

}  // namespace

TConfigForm::TConfigForm(jostl::JokeSettings& settings, Forms& forms)
    : settings_(settings), forms_(forms), ui(std::make_unique<Ui::TConfigForm>()) {
    ui->setupUi(this);
    // Sizeable frame with a caption and a close box only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    triples_[0] = {ui->ButtonA, ui->cbFirst, ui->eFirst};
    triples_[1] = {ui->ButtonB, ui->cbSecond, ui->eSecond};
    triples_[2] = {ui->ButtonC, ui->cbThird, ui->eThird};

    ApplyLook(this);
    for (QWidget* w : findChildren<QWidget*>()) ApplyLook(w);

    // Checking in code runs the switch too, as a click would.
    connect(ui->cbFirst, &QCheckBox::toggled, this, &TConfigForm::cbFirstClick);
    connect(ui->cbSecond, &QCheckBox::toggled, this, &TConfigForm::cbSecondClick);
    connect(ui->cbThird, &QCheckBox::toggled, this, &TConfigForm::cbThirdClick);
    connect(ui->bTitle, &QPushButton::clicked, this, &TConfigForm::bTitleClick);
    connect(ui->bSave, &QPushButton::clicked, this, [this] { JostlApplication::Guarded([this] { bSaveClick(); }); });
    for (QLineEdit* e : {ui->eFirst, ui->eSecond, ui->eThird, ui->eExit}) e->installEventFilter(this);
    for (QLineEdit* e : {ui->eCaption1, ui->eCaption2, ui->eCaption3, ui->eCaption4, ui->eCaption5, ui->eCaption6})
        e->installEventFilter(this);
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::FormCreate() {
    setWindowTitle(Text(settings_.Title));

    jostl::ConfigDesign d;
    d.WindowWidth = width();
    d.TitleButton = ToRect(ui->bTitle->geometry());
    d.SaveButton = ToRect(ui->bSave->geometry());
    d.LineHeight = ui->eCaption1->height();
    for (int b = 0; b < 3; ++b) {
        d.JokeButtons[b] = ToRect(triples_[b].button->geometry());
        d.CheckBoxes[b] = ToRect(triples_[b].check->geometry());
        d.CaptionEdits[b] = ToRect(triples_[b].edit->geometry());
    }
    d.ExitButton = ToRect(ui->ExitButton->geometry());
    d.CaptionEdits[3] = ToRect(ui->eExit->geometry());
    const jostl::ConfigLayout layout = jostl::LayOutConfigWindow(d);

    ui->bTitle->setGeometry(ToQRect(layout.TitleButton));
    ui->bTitle->setText(QStringLiteral("&Title"));
    QLineEdit* const lines[] = {ui->eCaption1, ui->eCaption2, ui->eCaption3, ui->eCaption4,
                                ui->eCaption5, ui->eCaption6, ui->eCaption7};
    for (int n = 0; n < jostl::kLineCount; ++n) lines[n]->setGeometry(ToQRect(layout.Lines[n]));
    for (int b = 0; b < 3; ++b) {
        triples_[b].check->setGeometry(ToQRect(layout.CheckBoxes[b]));
        triples_[b].edit->setGeometry(ToQRect(layout.CaptionEdits[b]));
    }
    ui->eExit->setGeometry(ToQRect(layout.CaptionEdits[3]));
    // The focus order is the designed one (the form's tab stops).

    for (int n = 0; n < jostl::kLineCount; ++n) lines[n]->setText(Text(settings_.Lines[n]));
    ui->eExit->setText(Text(settings_.ExitCaption));
    ui->eFirst->setText(Text(settings_.FirstCaption));
    ui->eSecond->setText(Text(settings_.SecondCaption));
    ui->eThird->setText(Text(settings_.ThirdCaption));

    for (const Triple& t : triples_) {
        if (!t.edit->text().isEmpty()) continue;
        t.check->setChecked(false);
        t.edit->hide();
        t.button->setText(QStringLiteral("invisible"));
        t.button->setEnabled(false);
    }
}

jostl::EditorValues TConfigForm::Values() const {
    jostl::EditorValues v;
    v.Title = settings_.Title;
    const QLineEdit* const lines[] = {ui->eCaption1, ui->eCaption2, ui->eCaption3, ui->eCaption4,
                                      ui->eCaption5, ui->eCaption6, ui->eCaption7};
    for (int n = 0; n < jostl::kLineCount; ++n) v.Lines[n] = lines[n]->text().toStdString();
    v.ExitCaption = ui->eExit->text().toStdString();
    for (int b = 0; b < 3; ++b)
        v.JokeButtons[b] = {triples_[b].edit->text().toStdString(), triples_[b].check->isChecked()};
    return v;
}

void TConfigForm::FormShow() {
    // The dialog's outer rectangle. The window exists but is not mapped yet, so
    // its own frame is unknown; a window manager frames both windows alike, so
    // the client area goes where the dialog's was and the frame follows.
    if (const QWidget* dialog = forms_.AnnoyForm) setGeometry(dialog->geometry());
    ui->bSave->move(jostl::SaveButtonLeft(width(), ui->bSave->width()), ui->bSave->y());
    // A shown window takes the keyboard, with or without a window manager to hand it over.
    activateWindow();
}

void TConfigForm::FormClose() { Terminate(); }

void TConfigForm::eButtonClick(QLineEdit* edit) {
    SetColor(edit, "clInfoBk");
    edit->selectAll();
}

void TConfigForm::eButtonExit(QLineEdit* edit) {
    edit->setProperty("color", QStringLiteral("clBtnFace"));
    SetCtl3D(edit, false);
}

void TConfigForm::eMouseMove(QLineEdit* edit) {
    static const char* const names[] = {"eFirst", "eSecond", "eThird", "eExit"};
    for (const char* name : names) {
        if (edit->objectName() == QLatin1String(name)) continue;
        if (auto* other = findChild<QLineEdit*>(QLatin1String(name))) SetCtl3D(other, false);
    }
    SetCtl3D(edit, true);
}

void TConfigForm::Switch(const Triple& t) {
    if (t.check->isChecked()) {
        t.edit->show();
        SetColor(t.edit, "clBtnFace");
        t.button->show();
        t.button->setEnabled(true);
    } else {
        t.edit->hide();
        t.button->setText(Text(jostl::SwitchedOffCaption(t.edit->text().toStdString())));
        t.button->setEnabled(false);
    }
}

void TConfigForm::cbFirstClick() { Switch(triples_[0]); }
void TConfigForm::cbSecondClick() { Switch(triples_[1]); }
void TConfigForm::cbThirdClick() { Switch(triples_[2]); }

void TConfigForm::eCaptionKeyPress(QLineEdit* edit, const QKeyEvent& key) {
    if (!IsTypedCarriageReturn(key)) return;
    const QString name = edit->objectName();
    const QString prefix = QStringLiteral("eCaption");
    if (!name.startsWith(prefix)) return;
    const auto next = jostl::LineAfterCarriageReturn(name.mid(prefix.size()).toInt());
    if (!next) return;
    if (auto* target = findChild<QLineEdit*>(prefix + QString::number(*next))) target->setFocus(Qt::TabFocusReason);
}

void TConfigForm::bTitleClick() {
    if (forms_.TitleForm) forms_.TitleForm->exec();
    // Without a window manager nobody hands the keyboard back when the dialog goes.
    activateWindow();
    ui->eCaption1->setFocus(Qt::OtherFocusReason);
}

void TConfigForm::bSaveClick() {
    if (!ConfirmSave(QString::fromStdString(jostl::SavePrompt(settings_.IniPath)))) return;
    jostl::WritePlan(settings_.IniPath, jostl::SavePlan(Values()));
    Terminate();
}

bool TConfigForm::ConfirmSave(const QString& prompt) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(jostl::kSavePromptCaption.data(), jostl::kSavePromptCaption.size()),
                    prompt, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void TConfigForm::Terminate() { JostlApplication::Terminate(); }

void TConfigForm::showEvent(QShowEvent* event) {
    // Only a show by the program: a restore by the window manager is no new showing.
    if (!event->spontaneous()) FormShow();
    QWidget::showEvent(event);
}

void TConfigForm::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

void TConfigForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // The default and cancel button ExitButton takes these and does nothing.
            event->accept();
            return;
        default: QWidget::keyPressEvent(event);
    }
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (edit->objectName().startsWith(QLatin1String("eCaption"))) {
        if (event->type() == QEvent::KeyPress) eCaptionKeyPress(edit, *static_cast<QKeyEvent*>(event));
        return false;
    }
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Focus moving inside the window; not the window losing or regaining activation.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            if (event->type() == QEvent::FocusIn)
                eButtonClick(edit);
            else
                eButtonExit(edit);
            break;
        }
        case QEvent::MouseMove: eMouseMove(edit); break;
        case QEvent::MouseButtonRelease:
            // Run after the edit's own release, which clears a selection clicked into.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                QMetaObject::invokeMethod(this, [this, edit] { eButtonClick(edit); }, Qt::QueuedConnection);
            break;
        default: break;
    }
    return false;
}
