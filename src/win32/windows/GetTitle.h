#pragma once
#include "editor/ConfigEditor.h"
#include "forms/FormWindow.h"
#include "forms/Views.h"

// The title dialog: its OK stores the title and renames the editor at once.
class TTitleForm : public FormWindow, public jostl::TitleView {
public:
    TTitleForm() : FormWindow(jostl::Form::Title) {}
    // Made hidden, owned by the window it is shown over, driven by `editor`.
    void Create(jostl::ConfigEditor& editor, HWND owner);
    void FormCreate() { editor_->TitleFormCreate(); }

    std::string Text() const override;
    void SetText(std::string_view text) override;
    // Shown over its owner, which waits until OK closes it.
    jostl::Size OuterSize() override;
    jostl::Rect ScreenBounds() const override;
    void ShowModal(jostl::Point outer) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void bOKClick() { editor_->bOKClick(); }

    jostl::ConfigEditor* editor_ = nullptr;
    bool closed_ = false;
};
