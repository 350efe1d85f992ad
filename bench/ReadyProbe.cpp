// Linked into the benchmark's builds only: prints one line once the first
// window worth waiting for is painted and flushed to the X server:
//   ready <CLOCK_MONOTONIC ns> <peak resident KiB>
// The joke is ready when ButtonA (shown by the backdrop's first paint) has
// painted; the minimal window when it has.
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

namespace {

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
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("ready %lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, PeakRssKiB());
    std::fflush(stdout);
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint &&
            (watched->objectName() == QLatin1String("ButtonA") || watched->objectName() == QLatin1String("MinimalWindow"))) {
            done_ = true;
            // Queued: runs after the paint has been flushed.
            QMetaObject::invokeMethod(qApp, &Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool done_ = false;
};

void InstallProbe() { qApp->installEventFilter(new Probe); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
