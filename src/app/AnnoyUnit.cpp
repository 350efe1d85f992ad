#include "AnnoyUnit.h"

#include <QString>

TAnnoyForm::TAnnoyForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {}

void TAnnoyForm::FormCreate() {
    setWindowTitle(QString::fromStdString(settings_.Title));
    resize(453, 188);
    show();
}
