#pragma once
#include <QDBusConnection>
#include <QImage>

#include <chrono>

#include "DesktopGrabber.h"

// KDE Plasma: KWin photographs its workspace without the pointer, at the
// screens' native resolution, and writes the raw pixels into a pipe of ours.
// KWin answers only programs whose installed .desktop file names their
// executable and lists its screenshot interface; others are refused.
class KWinScreenShot : public DesktopGrabber {
public:
    explicit KWinScreenShot(QDBusConnection bus = QDBusConnection::sessionBus(),
                            std::chrono::milliseconds patience = std::chrono::seconds(5));

    // KWin's screenshot service is on the session bus (it is never started for us).
    bool CanServe() override;
    QImage Photograph() override;

private:
    QDBusConnection bus_;
    std::chrono::milliseconds patience_;
};
