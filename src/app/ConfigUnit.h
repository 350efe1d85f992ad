#pragma once
#include <QWidget>

#include "Forms.h"
#include "JokeSettings.h"

// The editor of a joke, mirroring the dialog.
class TConfigForm : public QWidget {
    Q_OBJECT
public:
    TConfigForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

private:
    jostl::JokeSettings& settings_;
    Forms& forms_;
};
