#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <vector>

class DesktopSurface;
class ScreenCapture;

// The frozen pictures of the monitors other than the dialog's, each showing
// what its monitor showed at the capture. They carry no controls; a click on
// one is a click outside the dialog.
class MonitorCovers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Shows them, also after a minimise; no effect when they are shown.
    virtual void Show() = 0;

signals:
    // A press of any mouse button, at this place of the desktop (the screens'
    // logical coordinates).
    void Clicked(QPoint global);
};

// Covers for every monitor but the dialog's, each photographed at once in the
// way of `way`; null where that way keeps to one monitor. `owner` is the
// backdrop: the covers are minimised with it.
std::unique_ptr<MonitorCovers> CoverOtherMonitors(ScreenCapture& way, const QScreen* dialogScreen, QWidget* owner);

// One monitor's cover as a frameless window of its own over that monitor, kept
// with its owner by the window manager: where the display offers nothing else.
class TMonitorCover : public QWidget {
    Q_OBJECT
public:
    TMonitorCover(QScreen* screen, std::unique_ptr<ScreenCapture> capture, QWidget* owner);
    ~TMonitorCover() override;

    // Photographs the monitor once; the picture is kept for the whole run.
    void Capture();
    // Shows the cover, also after a minimise; no effect when it is shown.
    void ShowCover();

signals:
    void Clicked(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QScreen> screen_;  // gone when the monitor is unplugged
    std::unique_ptr<ScreenCapture> capture_;
    QImage picture_;
    DesktopSurface* surface_ = nullptr;
    bool backgroundOffered_ = false;
};
