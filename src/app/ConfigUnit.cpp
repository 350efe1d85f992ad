/*
 * Builds the editor form and titles its window with the joke's title.
 */
#include "ConfigUnit.h"

TConfigForm::TConfigForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {}

void TConfigForm::FormCreate() { setWindowTitle(QString::fromStdString(settings_.Title)); }
