#pragma once
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "forms/DesignedForm.h"
#include "joke/DialogFrame.h"
#include "joke/JokeScreen.h"

// The real dialog window: on screen just long enough to be photographed.
class TAnnoyForm : public QWidget, public jostl::DialogView, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    TAnnoyForm();
    // The joke this window's handlers forward to; set before FormCreate.
    void Attach(jostl::JokeScreen& joke) { joke_ = &joke; }
    void FormCreate();

    // Shown centred on the primary screen, to be photographed.
    void ShowOnScreen();
    // Never shown: it only holds the place, title, font and colours the
    // dialog is drawn with; its place is its outer bounds, centred on `screen`.
    void PlaceUnshown(QScreen* screen);

    // jostl::DialogView
    void SetCaption(std::string_view title) override;
    jostl::Rect OuterBounds() const override;
    jostl::Rect Placement() const override;
    void HideDialog() override;
    void FitOuterSize(jostl::Size outer) override;
    void StartFitPatience(int milliseconds) override;
    void Repaint() override;
    bool Activated() const override;
    bool Framed() const override;
    std::optional<std::int32_t> ClientTop() const override;
    bool ShownAsPainted() const override;
    void CheckShownSoon() override;
    void StartShowPatience(int milliseconds) override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void FormPaint();
    // The window manager's frame now, in the window's own coordinates.
    QMargins Frame() const;

    jostl::JokeScreen* joke_ = nullptr;
    DesignedForm form_;
    bool activationExpected_ = false;  // a window manager runs: it frames and activates it once mapped
    bool composited_ = false;          // a compositor draws the screen
    bool checkPending_ = false;
    // Where it was put: the monitor it is fitted back to.
    QPointer<QScreen> designedScreen_;
};
