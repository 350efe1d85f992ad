#include "windows/GetTitle.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "forms/QtText.h"
#include "x11/FrameExtents.h"

TTitleForm::TTitleForm() : form_(*this, jostl::Form::Title) {
    setModal(true);
    connect(form_.Get<QPushButton>(jostl::title::bOK), &QPushButton::clicked, this, &TTitleForm::bOKClick);
}

// Not before: the native window and the looks would only slow a start that
// never opens the dialog.
void TTitleForm::LookOnce() {
    if (looked_) return;
    looked_ = true;
    form_.AskForDecorations();
    form_.ApplyLooks(DesignedForm::Fonts::InStyleSheets);  // as the editor's, which opens it
}

void TTitleForm::showEvent(QShowEvent* event) {
    LookOnce();
    QDialog::showEvent(event);
}

std::string TTitleForm::Text() const { return form_.Get<QLineEdit>(jostl::title::eGetTitle)->text().toStdString(); }

void TTitleForm::SetText(std::string_view text) {
    form_.Get<QLineEdit>(jostl::title::eGetTitle)->setText(Qs(text));
}

// The frame a window manager draws is known once the dialog has been shown;
// before that it is asked for, where the manager tells it in advance.
jostl::Size TTitleForm::OuterSize() {
    QSize outer = frameKnown_ ? frameGeometry().size() : size();
    if (!frameKnown_) {
        LookOnce();  // the manager sizes the frame it will draw
        if (const std::optional<QMargins> frame = RequestFrameExtents(*this)) outer = size().grownBy(*frame);
    }
    return {outer.width(), outer.height()};
}

jostl::Rect TTitleForm::ScreenBounds() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect();
    return {g.x(), g.y(), g.width(), g.height()};
}

void TTitleForm::ShowModal(jostl::Point outer) {
    // move() places the frame's corner, where there is a frame.
    move(outer.left, outer.top);
    exec();
    frameKnown_ = true;
}

void TTitleForm::bOKClick() {
    editor_->bOKClick();
    accept();
}
