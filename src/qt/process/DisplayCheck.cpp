#include "process/DisplayCheck.h"

#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::mutex gMutex;
std::vector<std::string> gTried;  // platform plugins the toolkit could not start
QtMessageHandler gPrevious = nullptr;
int gStderr = -1;  // the real stderr while the toolkit's output is held back
int gHeld = -1;    // what was written to stderr meanwhile
bool gProbing = false;    // a window is being made to try the platform
bool gComplained = false;  // the toolkit warned meanwhile
bool gGuarding = false;    // between the guard's construction and Opened()
char** gArgv = nullptr;    // to start again on X11
std::condition_variable gOpenedSignal;

// The toolkit reports each platform it gave up on as
// Could not load the Qt platform plugin "xcb" in "" even though it was found.
void RecordPlatform(const QString& message) {
    static const QString kLoad = QStringLiteral("Could not load the Qt platform plugin \"");
    static const QString kFind = QStringLiteral("Could not find the Qt platform plugin \"");
    for (const QString& lead : {kLoad, kFind}) {
        const qsizetype start = message.indexOf(lead);
        if (start < 0) continue;
        const qsizetype from = start + lead.size();
        const qsizetype end = message.indexOf(u'"', from);
        if (end < 0) continue;
        const std::lock_guard lock(gMutex);
        gTried.push_back(message.mid(from, end - from).toStdString());
    }
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(std::size_t(n));
    }
}

std::string PlatformName(std::string platform) { return platform.substr(0, platform.find(':')); }

// The platforms the toolkit gave up on, and the one it was starting when it
// stopped: a plugin that fails in its own way (eglfs without a graphics card)
// reports nothing before its fatal message.
std::vector<std::string> Tried() {
    std::vector<std::string> tried;
    {
        const std::lock_guard lock(gMutex);
        tried = gTried;
    }
    const QStringList wanted = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts);
    for (const QString& entry : wanted) {
        const std::string name = PlatformName(entry.trimmed().toStdString());
        if (std::none_of(tried.begin(), tried.end(), [&](const std::string& t) { return PlatformName(t) == name; })) {
            tried.push_back(name);
            break;
        }
    }
    return tried;
}

// Ends the program with its one line, in place of everything held back.
[[noreturn]] void Fail(const std::string& line) {
    WriteAll(gStderr >= 0 ? gStderr : STDERR_FILENO, line + "\n");
    _exit(1);
}

std::string WaylandName() {
    std::string name = Env("WAYLAND_DISPLAY");
    return name.empty() ? "wayland-0" : name;  // libwayland's default
}

// Whether the toolkit tries Wayland before X: asked for, or the session's.
bool WaylandFirst() {
    const std::string wanted = Env("QT_QPA_PLATFORM");
    if (!wanted.empty()) return wanted.rfind("wayland", 0) == 0;
    return !Env("WAYLAND_DISPLAY").empty() || Env("XDG_SESSION_TYPE") == "wayland";
}

bool TriedAlready(std::string_view platform) {
    const std::lock_guard lock(gMutex);
    return std::any_of(gTried.begin(), gTried.end(), [&](const std::string& t) { return t.rfind(platform, 0) == 0; });
}

// The Wayland connection failed where an X display is named: the program
// starts again as it would without Wayland, by the same executable and
// arguments. Returns only where there is no X display to go to.
void StartAgainOnX11() {
    if (Env("DISPLAY").empty() || !gArgv) return;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (gStderr >= 0) dup2(gStderr, STDERR_FILENO);  // what was held is the failed try's
    execv("/proc/self/exe", gArgv);
    if (gHeld >= 0) dup2(gHeld, STDERR_FILENO);
}

[[noreturn]] void WaylandFailed(const std::string& how) {
    StartAgainOnX11();
    Fail("JOSTL: the Wayland display \"" + WaylandName() + "\" " + how);
}

// The display has not answered in time: a socket that accepts and never
// speaks. Runs on its own thread until the guard is done.
void Watch() {
    std::unique_lock lock(gMutex);
    if (gOpenedSignal.wait_for(lock, kDisplayAnswer, [] { return !gGuarding; })) return;
    lock.unlock();
    if (WaylandFirst() && !TriedAlready("wayland")) WaylandFailed("does not answer");
    Fail("JOSTL: the display \"" + Env("DISPLAY") + "\" does not answer");
}

// The toolkit's own words for a Wayland connection that broke; it ends the
// process right after them, from its own thread.
bool WaylandConnectionBroke(const QString& message) {
    return message.startsWith(u"The Wayland connection broke") ||
           message.startsWith(u"The Wayland connection experienced a fatal error");
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (WaylandConnectionBroke(message)) WaylandFailed("closed the connection");
    // The only fatal message while the application object is being built is
    // the toolkit's (or a platform plugin's) "no platform could be started".
    if (type == QtFatalMsg) Fail(DisplayFailureLine(Tried()));
    if (gProbing && (type == QtWarningMsg || type == QtCriticalMsg)) gComplained = true;
    RecordPlatform(message);
    if (gPrevious) {
        gPrevious(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Libraries under the toolkit (libwayland) write to the descriptor directly,
// so stderr itself is redirected, into an anonymous file.
void HoldStderr() {
    std::fflush(stderr);
    const int held = memfd_create("jostl-stderr", MFD_CLOEXEC);
    if (held < 0) return;
    gStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (gStderr < 0 || dup2(held, STDERR_FILENO) < 0) {
        if (gStderr >= 0) close(gStderr);
        gStderr = -1;
        close(held);
        return;
    }
    gHeld = held;
}

void ReleaseStderr() {
    if (gHeld < 0) return;
    std::fflush(stderr);
    dup2(gStderr, STDERR_FILENO);
    close(gStderr);
    gStderr = -1;
    char buffer[4096];
    ssize_t n;
    lseek(gHeld, 0, SEEK_SET);
    while ((n = read(gHeld, buffer, sizeof buffer)) > 0) WriteAll(STDERR_FILENO, {buffer, std::size_t(n)});
    close(gHeld);
    gHeld = -1;
}

std::string Reason(std::string platform) {
    platform = PlatformName(platform);  // "xcb:option" is still xcb
    if (platform.rfind("xcb", 0) == 0) {
        const std::string display = Env("DISPLAY");
        if (display.empty()) return "no display to open: DISPLAY is not set";
        return "cannot open display \"" + display + "\"";
    }
    if (platform.rfind("wayland", 0) == 0) {
        const std::string name = WaylandName();
        std::string reason = "cannot open Wayland display \"" + name + "\"";
        if (name.front() != '/' && Env("XDG_RUNTIME_DIR").empty()) reason += " (XDG_RUNTIME_DIR is not set)";
        return reason;
    }
    return "cannot start the Qt platform \"" + platform + "\"";
}

}  // namespace

std::string DisplayFailureLine(const std::vector<std::string>& platforms) {
    std::vector<std::string> reasons;
    for (const std::string& platform : platforms) {
        std::string reason = Reason(platform);
        bool seen = false;
        for (const std::string& r : reasons) seen = seen || r == reason;
        if (!seen) reasons.push_back(std::move(reason));
    }
    // The toolkit's reports may be switched off by its logging rules.
    if (reasons.empty()) return "JOSTL: no display could be opened";
    std::string line = "JOSTL: " + reasons.front();
    for (std::size_t i = 1; i < reasons.size(); ++i) line += "; " + reasons[i];
    return line;
}

DisplayGuard::DisplayGuard(int, char** argv) {
    gArgv = argv;
    HoldStderr();
    // A thread of the toolkit's may end the process meanwhile: what was held
    // is written out first.
    std::atexit(ReleaseStderr);
    gPrevious = qInstallMessageHandler(OnMessage);
    gGuarding = true;
    std::thread(Watch).detach();
}

// What keeps a platform that started from showing the program: no screen
// (linuxfb without a framebuffer), or no window of the kind the program's are
// (vkkhrdisplay makes Vulkan surfaces only; it warns, and the window never
// shows). Empty when it can show them.
std::string UnusablePlatform() {
    const QString platform = QGuiApplication::platformName();
    const std::string quoted = "the Qt platform \"" + platform.toStdString() + "\"";
    if (!QGuiApplication::primaryScreen()) return quoted + " found no screen";
    // They run without any display: a joke there would run unseen for ever.
    if (platform == u"offscreen" || platform == u"minimal") return quoted + " shows nothing to anyone";
    // The platforms the program is made for make its windows once they start;
    // any other is tried with a native window, made and dropped unshown.
    if (platform == u"xcb" || platform.startsWith(u"wayland")) return {};
    QWindow probe;
    probe.setSurfaceType(QSurface::RasterSurface);
    gProbing = true;
    probe.create();
    gProbing = false;
    if (!probe.handle() || probe.surfaceType() != QSurface::RasterSurface || gComplained)
        return quoted + " cannot show the program's windows";
    return {};
}

DisplayGuard::~DisplayGuard() { Release(); }

void DisplayGuard::Opened() {
    if (open_) return;
    if (const std::string unusable = UnusablePlatform(); !unusable.empty()) Fail("JOSTL: " + unusable);
    Release();
}

void DisplayGuard::Release() {
    if (open_) return;
    open_ = true;
    {
        const std::lock_guard lock(gMutex);
        gGuarding = false;
    }
    gOpenedSignal.notify_all();
    qInstallMessageHandler(gPrevious);
    ReleaseStderr();
}
