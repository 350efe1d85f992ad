#pragma once
#include "Forms.h"
#include "JokeSettings.h"
#include "Window.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public Window {
public:
    // The outer size, frame included: not rescaled for the screen's DPI.
    static constexpr int kWidth = 453;
    static constexpr int kHeight = 188;

    TAnnoyForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FormPaint();

    jostl::JokeSettings& settings_;
    Forms& forms_;
};
