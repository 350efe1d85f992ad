#pragma once
#include <QDialog>

#include <memory>

#include "Forms.h"
#include "JokeSettings.h"

namespace Ui {
class TTitleForm;
}

// Modal dialog in which the joke's window title is typed. OK (or Enter) is
// the only way out.
class TTitleForm : public QDialog {
    Q_OBJECT
public:
    TTitleForm(jostl::JokeSettings& settings, Forms& forms);
    ~TTitleForm() override;
    void FormCreate();
    void bOKClick();

    // Escape and the window manager's close have nothing to cancel.
    void reject() override {}

private:
    jostl::JokeSettings& settings_;
    Forms& forms_;
    std::unique_ptr<Ui::TTitleForm> ui;
};
