/*
 * Builds the backdrop form and sets the application title from the joke's title.
 */
#include "AnnoyBG.h"

#include "Application.h"

TBackgroundForm::TBackgroundForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {}

void TBackgroundForm::FormCreate() { JostlApplication::SetTitle(QString::fromStdString(settings_.Title)); }
