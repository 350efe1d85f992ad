// Linked into the benchmark's builds only: prints one line once the first
// window worth waiting for is painted and flushed to the X server:
//   ready <CLOCK_MONOTONIC ns> <peak resident KiB> [<step>=<CLOCK_MONOTONIC ns>,<CPU ns> ...]
// The joke and the floor (FloorX11.cpp) are ready when ButtonA (shown by the
// backdrop's first paint) has painted; the minimal window when it has. The
// steps are the start's milestones in their order, each at its first
// occurrence, marked by the program through base/StartupMarks.h.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "base/StartupMarks.h"

namespace {

long long Now(clockid_t clock = CLOCK_MONOTONIC) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string g_steps;

void Mark(const char* step) {
    const std::string key = std::string(" ") + step + "=";
    if (g_steps.find(key) != std::string::npos) return;
    // The process's CPU time beside the clock: on a loaded machine the clock
    // also counts the waits for a core.
    g_steps += key + std::to_string(Now()) + "," + std::to_string(Now(CLOCK_PROCESS_CPUTIME_ID));
}

// Static initialisation of the executable: the process is loaded and linked.
const bool g_loaded = (Mark("main"), true);

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void Report() {
    // A round trip: every request sent before, the last paint included, is done.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    Mark("ready");
    std::printf("ready %lld %ld%s\n", Now(), PeakRssKiB(), g_steps.c_str());
    std::fflush(stdout);
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || event->type() != QEvent::Paint) return false;
        if (watched->objectName() == QLatin1String("ButtonA") || watched->objectName() == QLatin1String("MinimalWindow")) {
            done_ = true;
            Mark("buttons");
            // Queued: runs after the paint has been flushed.
            QMetaObject::invokeMethod(qApp, &Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool done_ = false;
};

void InstallProbe() {
    Mark("app");
    startup_marks::hook = &Mark;
    qApp->installEventFilter(new Probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
