#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "forms/DesignedForm.h"
#include "joke/JokeScreen.h"

class DesktopSurface;
class MonitorCovers;
class QPushButton;
class ScreenCapture;
class TLineLabel;

// The full-screen backdrop: paints the frozen desktop and carries the live
// lines and buttons over the picture of the dialog.
class TBackgroundForm : public QWidget, public jostl::BackdropView {
    Q_OBJECT
public:
    // The photograph is taken of `dialog`'s screen in the way of `capture`.
    TBackgroundForm(std::unique_ptr<ScreenCapture> capture, const QWidget& dialog);
    ~TBackgroundForm() override;
    void Attach(jostl::JokeScreen& joke) { joke_ = &joke; }
    void FormCreate();

    // jostl::BackdropView
    void SetCaption(std::string_view title) override;
    jostl::Size ScreenSize() const override;
    jostl::Size ButtonSize(jostl::ControlId button) const override;
    void TakePhotograph(bool coverOtherMonitors) override;
    void PaintPicture() override;
    void ShowBackdrop() override;
    bool BackdropShown() const override;
    void HideBackdrop() override;
    void PlaceButton(jostl::ControlId button, jostl::Point place) override;
    void SetButtonCaption(jostl::ControlId button, std::string_view caption) override;
    void ShowButton(jostl::ControlId button, bool shown) override;
    void MakeExitDefault() override;
    void SetLineFace(int line, std::string_view face) override;
    void SetLineStyle(int line, jostl::FontStyleSet style) override;
    void SetLinePoints(int line, std::int32_t points) override;
    void SetLineText(int line, std::string_view text) override;
    std::int32_t LineHeight(int line) const override;
    void PlaceLine(int line, const jostl::Rect& bounds) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormPaint();
    void FormMouseDown(const QPoint& at);
    void PaintPictureUnder(QWidget* control);
    void PutLinesOnPicture();
    void ShowCovers();
    QImage FirstFrame();
    void CaptureDesktop();
    void ButtonMouseMove(jostl::ControlId button) { joke_->ButtonMouseMove(button); }
    void ButtonAClick() { joke_->ButtonClick(jostl::backdrop::ButtonA); }
    void ButtonBClick() { joke_->ButtonClick(jostl::backdrop::ButtonB); }
    void ButtonCClick() { joke_->ButtonClick(jostl::backdrop::ButtonC); }
    void ExitButtonClick() { joke_->ButtonClick(jostl::backdrop::ExitButton); }
    QPushButton* Button(jostl::ControlId button) const;
    TLineLabel* Label(int line) const;

    friend struct WindowProbe;  // the window tests' look inside

    jostl::JokeScreen* joke_ = nullptr;
    DesignedForm form_;
    std::unique_ptr<ScreenCapture> capture_;
    QPointer<const QWidget> dialog_;

    QImage desktopImage_;  // null where the picture is kept in the display server instead
    DesktopSurface* surface_ = nullptr;  // shows the picture kept by the display server
    std::unique_ptr<MonitorCovers> covers_;  // the other monitors' pictures
    bool painting_ = false;               // inside the backdrop's own paint
    bool prefaulted_ = false;
    bool backgroundOffered_ = false;      // the picture offered to the display as the window's background
    bool linesOnPicture_ = false;         // the lines drawn into the picture the server keeps
};
