/*
 * Builds the title dialog and gives it a fixed window title.
 */
#include "GetTitle.h"

TTitleForm::TTitleForm(jostl::JokeSettings& settings, Forms& forms) : settings_(settings), forms_(forms) {}

void TTitleForm::FormCreate() { setWindowTitle(QStringLiteral("Enter the TITLE")); }
