#pragma once
#include <QDBusConnection>
#include <QImage>

#include <chrono>

#include "capture/photographers/DesktopGrabber.h"
#include "process/PhotographRefusals.h"

// KWin refused its picture: no .desktop file it has listed grants it to this
// executable. The message says what the user can do; the start may first
// hand the joke over or have KDE list the program (KdeHandOver.h).
class KWinRefusal : public jostl::ScreenPhotographError {
public:
    using ScreenPhotographError::ScreenPhotographError;
};

// KDE Plasma: KWin photographs its workspace without the pointer, at the
// screens' native resolution, and writes the raw pixels into a pipe of ours.
// KWin answers only the executable that an installed .desktop file names and
// grants its screenshot interface (the package's /usr/games/jostl).
class KWinScreenShot : public DesktopGrabber {
public:
    // `granted`: the executable the package's .desktop file names.
    explicit KWinScreenShot(QDBusConnection bus = QDBusConnection::sessionBus(),
                            std::chrono::milliseconds patience = std::chrono::seconds(5),
                            QString granted = QStringLiteral(JOSTL_GRANTED_EXECUTABLE));

    // KWin's screenshot service is on the session bus (it is never started for us).
    bool CanServe() override;
    // Refused, throws KWinRefusal, naming the joke: the portal's picture on
    // KDE would hold the pointer, so no later way may serve. Pointed at a
    // display not of KWin's session, throws jostl::ScreenPhotographError.
    // Once the picture is taken the process may no longer be traced or have
    // its memory read.
    QImage Photograph() override;

private:
    struct Answer;
    Answer Capture();

    QDBusConnection bus_;
    std::chrono::milliseconds patience_;
    QString granted_;
};
