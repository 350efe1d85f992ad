// KWin's photograph alone, for the grant tests: started as a renamed copy it
// is refused and hands itself over to the granted program named by its first
// argument. Prints the joke's path as the process sees it and what it got.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDBusConnection>
#include <QImage>

#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "capture/photographers/KWinScreenShot.h"
#include "platform/PlatformPaths.h"

int main(int argc, char** argv) {
    // "gui" after the granted program: a GUI application on the display the
    // environment names, as the joke is.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 2 && std::string(argv[2]) == "gui") app = std::make_unique<QGuiApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    if (argc < 2) return 2;
    KWinScreenShot kwin(QDBusConnection::sessionBus(), std::chrono::seconds(5), QString::fromLocal8Bit(argv[1]));
    std::string got;
    try {
        const QImage shot = kwin.Photograph();
        got = shot.isNull() ? "nothing" : "picture";
        // With the picture in memory no other process of the user's may read it.
        if (prctl(PR_GET_DUMPABLE) == 0) got += " (not dumpable)";
    } catch (const std::exception& e) {
        got = std::string("message: ") + e.what();
    }
    std::printf("%s %s\n", jostl::ExecutablePath(argv[0]).c_str(), got.c_str());
    return 0;
}
