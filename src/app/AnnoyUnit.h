#pragma once
#include <QWidget>

#include "Forms.h"
#include "JokeSettings.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public QWidget {
    Q_OBJECT
public:
    TAnnoyForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

private:
    jostl::JokeSettings& settings_;
    Forms& forms_;
};
