#include "GetTitle.h"

#include <QLineEdit>
#include <QPushButton>

TTitleForm::TTitleForm() : form_(*this, jostl::Form::Title) {
    setModal(true);
    connect(form_.Get<QPushButton>(jostl::title::bOK), &QPushButton::clicked, this, &TTitleForm::bOKClick);
}

void TTitleForm::showEvent(QShowEvent* event) {
    // First needed now: the native window and the looks would only slow a
    // start that never opens the dialog.
    if (!looked_) {
        looked_ = true;
        form_.AskForDecorations();
        form_.ApplyLooks(DesignedForm::Fonts::InStyleSheets);  // as the editor's, which opens it
    }
    QDialog::showEvent(event);
}

std::string TTitleForm::Text() const { return form_.Get<QLineEdit>(jostl::title::eGetTitle)->text().toStdString(); }

void TTitleForm::SetText(std::string_view text) {
    form_.Get<QLineEdit>(jostl::title::eGetTitle)->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TTitleForm::bOKClick() {
    editor_->bOKClick();
    accept();
}
