#include "windows/ConfigUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/Application.h"
#include "forms/KeyOf.h"
#include "forms/QtText.h"
#include "forms/SystemLook.h"

using jostl::ControlId;

namespace {

bool IsLine(ControlId c) {
    for (int line = 0; line < jostl::kLineCount; ++line) {
        if (c == jostl::editor::eCaption(line)) return true;
    }
    return false;
}

}  // namespace

TConfigForm::TConfigForm() : form_(*this, jostl::Form::Editor) {
    using namespace jostl::editor;
    // A click only: the editor runs the switch itself when it checks in code.
    connect(form_.Get<QCheckBox>(cbFirst), &QCheckBox::clicked, this, &TConfigForm::cbFirstClick);
    connect(form_.Get<QCheckBox>(cbSecond), &QCheckBox::clicked, this, &TConfigForm::cbSecondClick);
    connect(form_.Get<QCheckBox>(cbThird), &QCheckBox::clicked, this, &TConfigForm::cbThirdClick);
    connect(form_.Get<QPushButton>(bTitle), &QPushButton::clicked, this, &TConfigForm::bTitleClick);
    connect(form_.Get<QPushButton>(bSave), &QPushButton::clicked, this,
            [this] { JostlApplication::Guarded([this] { bSaveClick(); }); });
    for (const jostl::ControlDesign& d : jostl::DesignOf(jostl::Form::Editor).controls) {
        if (IsLine(d.id) || IsCaptionEdit(d.id)) Control(d.id)->installEventFilter(this);
        if (IsCaptionEdit(d.id)) Control(d.id)->setMouseTracking(true);  // the hover
    }
}

void TConfigForm::FormCreate() { editor_->FormCreate(); }

void TConfigForm::SetCaption(std::string_view caption) { setWindowTitle(Qs(caption)); }

std::int32_t TConfigForm::WindowWidth() const { return width(); }

void TConfigForm::PlaceWindow(const jostl::Rect& b) { setGeometry(b.left, b.top, b.width, b.height); }

void TConfigForm::Place(ControlId control, const jostl::Rect& b) {
    Control(control)->setGeometry(b.left, b.top, b.width, b.height);
}

std::string TConfigForm::Text(ControlId control) const {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(control))) return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) return button->text().toStdString();
    return {};
}

void TConfigForm::SetText(ControlId control, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(control))) edit->setText(Qs(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) button->setText(Qs(text));
}

bool TConfigForm::Checked(ControlId box) const {
    auto* check = qobject_cast<QAbstractButton*>(Control(box));
    return check && check->isChecked();
}

void TConfigForm::SetChecked(ControlId box, bool checked) {
    if (auto* check = qobject_cast<QAbstractButton*>(Control(box))) check->setChecked(checked);
}

void TConfigForm::Show(ControlId control, bool shown) { Control(control)->setVisible(shown); }

void TConfigForm::Enable(ControlId control, bool enabled) { Control(control)->setEnabled(enabled); }

void TConfigForm::SetColour(ControlId edit, jostl::SystemColour colour) {
    SetColor(Control(edit), colour);
}

void TConfigForm::SetCtl3D(ControlId edit, bool on) { ::SetCtl3D(Control(edit), on); }

void TConfigForm::SelectAll(ControlId edit) {
    if (auto* e = qobject_cast<QLineEdit*>(Control(edit))) e->selectAll();
}

void TConfigForm::Focus(ControlId control) {
    // Without a window manager nobody hands the keyboard back when a dialog goes.
    activateWindow();
    Control(control)->setFocus(Qt::TabFocusReason);
}

bool TConfigForm::Confirm(std::string_view prompt, std::string_view caption) {
    QMessageBox box(QMessageBox::NoIcon, Qs(caption), Qs(prompt), QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void TConfigForm::ShowBusy(bool busy) {
    if (!busy) return QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shown before the long step starts, which holds the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TConfigForm::showEvent(QShowEvent* event) {
    // Only a show by the program: a restore by the window manager is no new showing.
    if (!event->spontaneous()) {
        // The designed looks, first needed now: in the joke way the editor is
        // never shown, and its style sheets would only slow the joke's start.
        if (!looked_) {
            looked_ = true;
            form_.ApplyLooks(DesignedForm::Fonts::InStyleSheets);
        }
        FormShow();
        // A shown window takes the keyboard, with or without a window manager to hand it over.
        activateWindow();
    }
    QWidget::showEvent(event);
}

void TConfigForm::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

// Keys the focused control left to the window.
void TConfigForm::keyPressEvent(QKeyEvent* event) {
    const ControlId control = form_.IdOf(focusWidget()).value_or(jostl::editor::ExitButton);
    if (editor_->KeyPressed(control, KeyOf(*event))) return event->accept();
    QWidget::keyPressEvent(event);
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<ControlId> id = form_.IdOf(watched);
    if (!id) return false;
    const ControlId control = *id;
    // Before the edit has the key: what Enter and Escape do is the window's.
    if (event->type() == QEvent::KeyPress) return editor_->KeyPressed(control, KeyOf(*static_cast<QKeyEvent*>(event)));
    if (IsLine(control)) return false;
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Focus moving inside the window; not the window losing or regaining activation.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            if (event->type() == QEvent::FocusIn)
                eButtonClick(control);
            else
                eButtonExit(control);
            break;
        }
        case QEvent::MouseMove: eMouseMove(control); break;
        case QEvent::MouseButtonRelease:
            // Run after the edit's own release, which clears a selection clicked into.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                QMetaObject::invokeMethod(this, [this, control] { eButtonClick(control); }, Qt::QueuedConnection);
            break;
        default: break;
    }
    return false;
}
