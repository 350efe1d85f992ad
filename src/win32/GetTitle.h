#pragma once
#include "Forms.h"
#include "JokeSettings.h"
#include "Window.h"

// The title dialog: its OK stores the title and renames the editor at once.
class TTitleForm : public Window {
public:
    TTitleForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

    // Shown over the editor, which waits until OK closes it.
    void ShowModal();

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void bOKClick();

    jostl::JokeSettings& settings_;
    Forms& forms_;
    bool closed_ = false;
};
