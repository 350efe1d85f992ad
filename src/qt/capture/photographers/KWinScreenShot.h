#pragma once
#include <QDBusConnection>
#include <QImage>

#include <chrono>

#include "capture/photographers/DesktopGrabber.h"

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
    // Refused, a joke under another name (a renamed copy) hands itself over:
    // the process becomes the granted program (exec), started as the joke
    // was, under the joke's own path, so its file, its editor's save and
    // Quit's command stay the joke's; the picture is then taken there. The
    // granted program itself, refused, has KDE's application index rebuilt
    // (one builder, a few seconds at most) and asks again for a few seconds.
    // Still refused: throws jostl::ScreenPhotographError, naming the joke, for
    // the portal's picture on KDE would hold the pointer. Once the picture is
    // taken the process may no longer be traced or have its memory read.
    QImage Photograph() override;

private:
    struct Answer;
    Answer Capture();

    QDBusConnection bus_;
    std::chrono::milliseconds patience_;
    QString granted_;
};

// Whether this process runs `granted` itself (not a copy, a link resolved).
bool RunsExecutable(const QString& granted);

// Becomes `granted` (exec), started with this process's own command line
// under the joke's full path. Returns only where it cannot.
void HandOverTo(const QString& granted);
