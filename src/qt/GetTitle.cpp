#include "GetTitle.h"

#include "ConfigUnit.h"
#include "SystemLook.h"
#include "WindowDecorations.h"
#include "ui_GetTitle.h"

TTitleForm::TTitleForm(jostl::JokeSettings& settings, Forms& forms)
    : settings_(settings), forms_(forms), ui(std::make_unique<Ui::TTitleForm>()) {
    ui->setupUi(this);
    // A fixed single border without border icons: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ShowCaptionOnly(*this, false);
    ApplyLook(this);
    connect(ui->bOK, &QPushButton::clicked, this, &TTitleForm::bOKClick);
}

TTitleForm::~TTitleForm() = default;

void TTitleForm::FormCreate() {
    // Filled once: a second opening shows the text last confirmed.
    ui->eGetTitle->setText(QString::fromStdString(settings_.Title));
}

void TTitleForm::bOKClick() {
    const QString text = ui->eGetTitle->text();
    jostl::Store(settings_.Title, text.toStdString());
    if (forms_.ConfigForm) forms_.ConfigForm->setWindowTitle(text);
    accept();
}
