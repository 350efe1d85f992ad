#pragma once
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <vector>

class DesktopSurface;
class ScreenCapture;

// The frozen picture of a monitor other than the dialog's: a frameless window
// over that monitor showing what it showed at the capture. It carries no
// controls; a click on it is a click outside the dialog.
class TMonitorCover : public QWidget {
    Q_OBJECT
public:
    // A window of its own, kept with owner by the window manager.
    TMonitorCover(QScreen* screen, std::unique_ptr<ScreenCapture> capture, QWidget* owner);
    ~TMonitorCover() override;

    // Photographs the monitor once; the picture is kept for the whole run.
    void Capture();
    // Shows the cover, also after a minimise; no effect when it is shown.
    void ShowCover();

signals:
    // A press of any mouse button, at this global place.
    void Clicked(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QScreen> screen_;  // gone when the monitor is unplugged
    std::unique_ptr<ScreenCapture> capture_;
    QImage picture_;
    DesktopSurface* surface_ = nullptr;
};

// A cover for every monitor but the dialog's, each photographed at once in
// the way of `way`; none where that way keeps to one monitor.
std::vector<TMonitorCover*> CoverOtherMonitors(const ScreenCapture& way, const QScreen* dialogScreen, QWidget* owner);
