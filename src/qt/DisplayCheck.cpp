#include "DisplayCheck.h"

#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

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

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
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
        std::string name = Env("WAYLAND_DISPLAY");
        if (name.empty()) name = "wayland-0";  // libwayland's default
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

DisplayGuard::DisplayGuard() {
    HoldStderr();
    gPrevious = qInstallMessageHandler(OnMessage);
}

// What keeps a platform that started from showing the program: no screen
// (linuxfb without a framebuffer), or no window of the kind the program's are
// (vkkhrdisplay makes Vulkan surfaces only; it warns, and the window never
// shows). Empty when it can show them.
std::string UnusablePlatform() {
    const QString platform = QGuiApplication::platformName();
    const std::string quoted = "the Qt platform \"" + platform.toStdString() + "\"";
    if (!QGuiApplication::primaryScreen()) return quoted + " found no screen";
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
    qInstallMessageHandler(gPrevious);
    ReleaseStderr();
}
