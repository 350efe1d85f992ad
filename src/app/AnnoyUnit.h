#pragma once
#include <QWidget>

#include "Forms.h"
#include "JokeSettings.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public QWidget {
    Q_OBJECT
public:
    // The outer size, frame included where a window manager draws one.
    static constexpr QSize kOuterSize{453, 188};

    TAnnoyForm(jostl::JokeSettings& settings, Forms& forms);
    void FormCreate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormPaint();
    bool FitOuterSize();

    jostl::JokeSettings& settings_;
    Forms& forms_;
    bool fitted_ = false;
};
