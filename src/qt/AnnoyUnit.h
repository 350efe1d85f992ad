#pragma once
#include <QWidget>

#include "DialogFrame.h"
#include "Forms.h"
#include "JokeSettings.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public QWidget {
    Q_OBJECT
public:
    // The outer size, frame included where a window manager draws one.
    static constexpr QSize kOuterSize{jostl::kDialogOuter.width, jostl::kDialogOuter.height};
    // How long a window manager may take to apply the fitted size.
    static constexpr int kFitPatienceMs = 2000;

    TAnnoyForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormPaint();
    void StandInPicture();
    bool Placed();
    void StopFitting();

    jostl::JokeSettings& settings_;
    Forms& forms_;
    enum class Fit { NotAsked, Asked, Done } fit_ = Fit::NotAsked;
};
