#pragma once
#include <QDialog>

#include "Forms.h"
#include "JokeSettings.h"

// Modal dialog in which the joke's window title is typed.
class TTitleForm : public QDialog {
    Q_OBJECT
public:
    TTitleForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

private:
    jostl::JokeSettings& settings_;
    Forms& forms_;
};
