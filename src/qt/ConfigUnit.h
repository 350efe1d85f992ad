#pragma once
#include <QWidget>

#include <memory>

#include "Forms.h"
#include "JokeSettings.h"
#include "SavePlan.h"

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
namespace Ui {
class TConfigForm;
}

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public QWidget {
    Q_OBJECT
public:
    TConfigForm(jostl::JokeSettings& settings, Forms& forms);
    ~TConfigForm() override;
    void FormCreate();

    // What the edits hold, as saving writes it.
    jostl::EditorValues Values() const;

    void FormShow();
    void FormClose();
    void eButtonClick(QLineEdit* edit);
    void eButtonExit(QLineEdit* edit);
    void eMouseMove(QLineEdit* edit);
    void cbFirstClick();
    void cbSecondClick();
    void cbThirdClick();
    void eCaptionKeyPress(QLineEdit* edit, const QKeyEvent& key);
    void bTitleClick();
    void bSaveClick();

protected:
    // What would end the program or ask the user; tests replace them.
    virtual bool ConfirmSave(const QString& prompt);
    virtual void Terminate();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Triple {
        QPushButton* button;
        QCheckBox* check;
        QLineEdit* edit;
    };
    void Switch(const Triple& triple);

    jostl::JokeSettings& settings_;
    Forms& forms_;
    std::unique_ptr<Ui::TConfigForm> ui;
    Triple triples_[3];
};
