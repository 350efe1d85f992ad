#pragma once
#include <QDialog>

#include "editor/ConfigEditor.h"
#include "forms/DesignedForm.h"

// Modal dialog in which the joke's window title is typed. OK (or Enter) is
// the only way out.
class TTitleForm : public QDialog, public jostl::TitleView {
    Q_OBJECT
public:
    TTitleForm();
    void Attach(jostl::ConfigEditor& editor) { editor_ = &editor; }
    void FormCreate() { editor_->TitleFormCreate(); }

    // jostl::TitleView
    std::string Text() const override;
    void SetText(std::string_view text) override;
    jostl::Size OuterSize() override;
    jostl::Rect ScreenBounds() const override;
    void ShowModal(jostl::Point outer) override;

    // Escape and the window manager's close have nothing to cancel.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bOKClick();
    // The caption-only frame and the designed looks, first needed when shown.
    void LookOnce();

    jostl::ConfigEditor* editor_ = nullptr;
    DesignedForm form_;
    bool looked_ = false;
    bool frameKnown_ = false;  // shown once: frameGeometry() holds the manager's frame
};
