#pragma once
#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "Forms.h"
#include "JokeSettings.h"
#include "JumpTables.h"

class DesktopSurface;
class TMonitorCover;
class QPushButton;
class ProcessStarter;
class ScreenCapture;
class TLineLabel;
namespace Ui {
class TBackgroundForm;
}

// The full-screen backdrop: paints the frozen desktop and carries the live
// lines and buttons over the picture of the dialog.
class TBackgroundForm : public QWidget {
    Q_OBJECT
public:
    TBackgroundForm(jostl::JokeSettings& settings, Forms& forms);
    ~TBackgroundForm() override;
    void FormCreate();

    // Made visible by every paint of the dialog window. The first time, the
    // dialog is really on the screen: its place is final and the photograph
    // is taken.
    void ShowBackdrop();

    // Platform seams, replaced by tests.
    void SetScreenCapture(std::unique_ptr<ScreenCapture> capture);
    void SetProcessStarter(std::unique_ptr<ProcessStarter> starter);

    // Null where the picture is kept in the display server instead.
    const QImage& DesktopImage() const { return desktopImage_; }
    const jostl::Rect& DialogBounds() const { return dialog_; }
    const jostl::HomePlaces& HomePos() const { return home_; }
    const jostl::JumpTables& Tables() const { return jumpTables_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormPaint();
    void PaintPicture();
    void PaintPictureUnder(QWidget* control);
    void FormMouseDown(const QPoint& at);
    void MinimiseProgram();
    void ShowCovers();
    void TakeDesktop();
    void ComputeHomePositions();
    void FillJumpTables();
    void CaptureDesktop();
    void SetUpLines();
    void FirstPaintSetup();
    void Jump(jostl::JokeButton button);
    void ButtonAMouseMove() { Jump(jostl::ButtonA); }
    void ButtonBMouseMove() { Jump(jostl::ButtonB); }
    void ButtonCMouseMove() { Jump(jostl::ButtonC); }
    void ButtonAClick();
    void ButtonBClick();
    void ButtonCClick();
    void ExitButtonClick();
    // Enter or an accelerator key clicks its button.
    bool ClickForKey(const QKeyEvent& event);
    QPushButton* JokeButtonAt(int button) const;
    std::array<TLineLabel*, jostl::kLineCount> Labels() const;

    jostl::JokeSettings& settings_;
    Forms& forms_;
    std::unique_ptr<Ui::TBackgroundForm> ui;
    std::unique_ptr<ScreenCapture> capture_;
    std::unique_ptr<ProcessStarter> starter_;

    QImage desktopImage_;
    DesktopSurface* surface_ = nullptr;  // shows the picture kept by the display server
    std::vector<TMonitorCover*> covers_;  // the other monitors' pictures
    bool desktopTaken_ = false;
    bool firstPaintPending_ = false;
    jostl::Rect dialog_;
    jostl::HomePlaces home_;
    jostl::JumpTables jumpTables_{};
    std::array<jostl::JumpCursor, jostl::kJokeButtons> jumpIndex_;
};
