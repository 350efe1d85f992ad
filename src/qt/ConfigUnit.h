/*
 * Declares the editor window: a Qt widget that also serves as jostl::ConfigView. The attached
 * editor receives the window's events through the private one-line forwarders. It answers by
 * driving the widgets through the view methods, each of which names a widget by its
 * jostl::ConfigControl. Attach must run before the window is shown or receives any event, because
 * every forwarder dereferences editor_ without a check.
 */
#pragma once
#include <QWidget>

#include <array>
#include <memory>

#include "editor/ConfigEditor.h"

class QKeyEvent;
class QLineEdit;
namespace Ui {
class TConfigForm;
}

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public QWidget, public jostl::ConfigView {
    Q_OBJECT
public:
    TConfigForm();
    ~TConfigForm() override;
    // Stores only the address, so the editor must outlive this window; a second call replaces the
    // first.
    void Attach(jostl::ConfigEditor& editor) { editor_ = &editor; }
    void FormCreate();

    // jostl::ConfigView
    void SetCaption(std::string_view caption) override;
    std::int32_t WindowWidth() const override;
    void PlaceWindow(const jostl::Rect& bounds) override;
    jostl::Rect Bounds(jostl::ConfigControl control) const override;
    void Place(jostl::ConfigControl control, const jostl::Rect& bounds) override;
    std::string Text(jostl::ConfigControl control) const override;
    void SetText(jostl::ConfigControl control, std::string_view text) override;
    bool Checked(jostl::ConfigControl box) const override;
    void SetChecked(jostl::ConfigControl box, bool checked) override;
    void Show(jostl::ConfigControl control, bool shown) override;
    void Enable(jostl::ConfigControl control, bool enabled) override;
    void SetColour(jostl::ConfigControl edit, jostl::SystemColour colour) override;
    void SetCtl3D(jostl::ConfigControl edit, bool on) override;
    void SelectAll(jostl::ConfigControl edit) override;
    void Focus(jostl::ConfigControl control) override;
    bool Confirm(std::string_view prompt, std::string_view caption) override;
    void ShowBusy(bool busy) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each forwards to the editor's handler of the same name and does nothing else here.
    void FormShow() { editor_->FormShow(); }
    void FormClose() { editor_->FormClose(); }
    void eButtonClick(jostl::ConfigControl edit) { editor_->eButtonClick(edit); }
    void eButtonExit(jostl::ConfigControl edit) { editor_->eButtonExit(edit); }
    void eMouseMove(jostl::ConfigControl edit) { editor_->eMouseMove(edit); }
    void cbFirstClick() { editor_->cbFirstClick(); }
    void cbSecondClick() { editor_->cbSecondClick(); }
    void cbThirdClick() { editor_->cbThirdClick(); }
    void eCaptionKeyPress(jostl::ConfigControl edit, const QKeyEvent& key);
    void bTitleClick() { editor_->bTitleClick(); }
    void bSaveClick() { editor_->bSaveClick(); }
    // The control's value must be below jostl::kConfigControls; an entry not yet filled gives a
    // null pointer.
    QWidget* Control(jostl::ConfigControl control) const { return controls_[int(control)]; }
    // The control a watched widget is, if it is one of the editor's.
    int IndexOf(const QObject* widget) const;

    jostl::ConfigEditor* editor_ = nullptr;
    std::unique_ptr<Ui::TConfigForm> ui;
    // One entry per jostl::ConfigControl, indexed by its value and value-initialised to null.
    std::array<QWidget*, jostl::kConfigControls> controls_{};
    bool looked_ = false;  // the designed looks applied
};
