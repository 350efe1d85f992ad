#include "GetTitle.h"

#include "SystemLook.h"
#include "WindowDecorations.h"
#include "ui_GetTitle.h"

TTitleForm::TTitleForm() : ui(std::make_unique<Ui::TTitleForm>()) {
    ui->setupUi(this);
    // A fixed single border without border icons: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui->bOK, &QPushButton::clicked, this, &TTitleForm::bOKClick);
}

TTitleForm::~TTitleForm() = default;

void TTitleForm::showEvent(QShowEvent* event) {
    // First needed now: the native window and its look would only slow a
    // start that never opens the dialog.
    if (!looked_) {
        looked_ = true;
        ShowCaptionOnly(*this, false);
        ApplyLook(this);
    }
    QDialog::showEvent(event);
}

std::string TTitleForm::Text() const { return ui->eGetTitle->text().toStdString(); }

void TTitleForm::SetText(std::string_view text) {
    ui->eGetTitle->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TTitleForm::bOKClick() {
    editor_->bOKClick();
    accept();
}
