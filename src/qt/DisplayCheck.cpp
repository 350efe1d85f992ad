#include "DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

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

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // The only fatal message while the application object is being built
        // is the toolkit's "no platform could be started".
        std::string line;
        {
            const std::lock_guard lock(gMutex);
            line = DisplayFailureLine(gTried) + "\n";
        }
        WriteAll(gStderr >= 0 ? gStderr : STDERR_FILENO, line);
        _exit(1);
    }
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
    platform = platform.substr(0, platform.find(':'));  // "xcb:option" is still xcb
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

DisplayGuard::~DisplayGuard() { Opened(); }

void DisplayGuard::Opened() {
    if (open_) return;
    open_ = true;
    qInstallMessageHandler(gPrevious);
    ReleaseStderr();
}
