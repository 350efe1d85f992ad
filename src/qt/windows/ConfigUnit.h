/*
 * Qt side of the joke's editor. The attached ConfigEditor drives the designed controls through the
 * ConfigView overrides, each control picked by its ControlId. The window's events and its
 * controls' signals go back to the editor through the private one-line forwarders. Attach must
 * come before FormCreate and before any event, because every forwarder calls through editor_,
 * which starts null.
 */
#pragma once
#include <QWidget>

#include "editor/ConfigEditor.h"
#include "forms/DesignedForm.h"

class QKeyEvent;

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public QWidget, public jostl::ConfigView {
    Q_OBJECT
public:
    // Builds the controls from the Editor design and connects the check boxes' and buttons'
    // clicks. Each line and caption edit also gets this window as its event filter. The editor is
    // first needed when one of these fires.
    TConfigForm();
    // Only a pointer is kept, so the editor must outlive this window.
    void Attach(jostl::ConfigEditor& editor) { editor_ = &editor; }
    void FormCreate();

    // jostl::ConfigView
    void SetCaption(std::string_view caption) override;
    std::int32_t WindowWidth() const override;
    void PlaceWindow(const jostl::Rect& bounds) override;
    void Place(jostl::ControlId control, const jostl::Rect& bounds) override;
    std::string Text(jostl::ControlId control) const override;
    void SetText(jostl::ControlId control, std::string_view text) override;
    bool Checked(jostl::ControlId box) const override;
    void SetChecked(jostl::ControlId box, bool checked) override;
    void Show(jostl::ControlId control, bool shown) override;
    void Enable(jostl::ControlId control, bool enabled) override;
    void SetColour(jostl::ControlId edit, jostl::SystemColour colour) override;
    void SetCtl3D(jostl::ControlId edit, bool on) override;
    void SelectAll(jostl::ControlId edit) override;
    void Focus(jostl::ControlId control) override;
    bool Confirm(std::string_view prompt, std::string_view caption) override;
    void ShowBusy(bool busy) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Key presses on any filtered control reach the editor before the control does, so Enter and
    // Escape belong to the editor. Focus changes and mouse moves are passed on for caption edits
    // only, and a left-button release is queued so it runs after the edit's own handling.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reached only on shows made by the program; a restore by the window manager does not call it.
    void FormShow() { editor_->FormShow(); }
    void FormClose() { editor_->FormClose(); }
    void eButtonClick(jostl::ControlId edit) { editor_->eButtonClick(edit); }
    void eButtonExit(jostl::ControlId edit) { editor_->eButtonExit(edit); }
    void eMouseMove(jostl::ControlId edit) { editor_->eMouseMove(edit); }
    void cbFirstClick() { editor_->cbFirstClick(); }
    void cbSecondClick() { editor_->cbSecondClick(); }
    void cbThirdClick() { editor_->cbThirdClick(); }
    void bTitleClick() { editor_->bTitleClick(); }
    void bSaveClick() { editor_->bSaveClick(); }
    // The widget for a designed control's id, as DesignedForm looks it up.
    QWidget* Control(jostl::ControlId control) const { return form_.Control(control); }

    jostl::ConfigEditor* editor_ = nullptr;
    DesignedForm form_;
    bool looked_ = false;  // the designed looks applied
};
