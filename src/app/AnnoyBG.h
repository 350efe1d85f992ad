#pragma once
#include <QWidget>

#include "Forms.h"
#include "JokeSettings.h"

// The full-screen backdrop painting the frozen desktop.
class TBackgroundForm : public QWidget {
    Q_OBJECT
public:
    TBackgroundForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

private:
    jostl::JokeSettings& settings_;
    Forms& forms_;
};
