#pragma once
#include "forms/Views.h"
#include "forms/Window.h"
#include "joke/JokeScreen.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public Window, public jostl::DialogView {
public:
    // Made centred on the primary screen, driven by `joke`; shown at the end
    // of its creation.
    void Create(jostl::JokeScreen& joke);
    void FormCreate();

    void SetCaption(std::string_view title) override;
    jostl::Rect OuterBounds() const override;
    jostl::Rect Placement() const override { return OuterBounds(); }
    void HideDialog() override;
    jostl::Scale LayoutScale() const override;
    void FitOuterSize(jostl::Size outer) override;
    void StartFitPatience(int milliseconds) override;
    void Repaint() override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FormPaint();

    jostl::JokeScreen* joke_ = nullptr;
};
