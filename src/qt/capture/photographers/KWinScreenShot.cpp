#include "capture/photographers/KWinScreenShot.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PlatformPaths.h"
#include "process/PhotographRefusals.h"
#include "x11/Xcb.h"

namespace {

const QString kService = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");

// What KWin answers a program no .desktop file grants the interface.
const QString kNotAuthorized = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");
// KDE's index builder, bounded: a builder that hangs keeps no message away
// for long.
constexpr std::chrono::seconds kIndexWait{5};
// KWin honours a program newly in the index a moment after the builder ends
// (about 0.6 s measured): asked again for this long.
constexpr std::chrono::seconds kGrantWait{3};
constexpr std::chrono::milliseconds kGrantPause{100};

// A few screens of 8K still fit; a broken answer cannot ask for more.
constexpr qint64 kPictureLimit = qint64(2048) << 20;

// A pipe's two ends, closed with it.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        CloseWrite();
        if (read >= 0) close(read);
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Exactly size bytes, then the end of the pipe, within the deadline.
bool ReadAll(int fd, char* into, qint64 size, std::chrono::steady_clock::time_point deadline) {
    qint64 got = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return false;
        char spare;
        const ssize_t n = got < size ? ::read(fd, into + got, size_t(size - got)) : ::read(fd, &spare, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return got == size;
        if (got == size) return false;  // more than it said
        got += n;
    }
}

// KWin looks its grants up in KDE's application index: each user's own
// cache, rebuilt lazily, so right after the package was installed it may not
// list the package's .desktop file yet (nor can the package rebuild a user's
// cache). One builder runs: the one whose cache the user has (Plasma 5's or
// 6's), else the newest there is. True when it ran to its end in time.
bool RebuildApplicationIndex() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const auto hasCache = [&](const char* prefix) {
        return !QDir(cache).entryList({QString::fromLatin1(prefix) + u'*'}, QDir::Files).isEmpty();
    };
    QString path;
    for (const auto& [builder, prefix] : {std::pair{"kbuildsycoca6", "ksycoca6"}, std::pair{"kbuildsycoca5", "ksycoca5"}}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(builder));
        if (found.isEmpty()) continue;
        if (path.isEmpty() || hasCache(prefix)) path = found;
        if (hasCache(prefix)) break;
    }
    if (path.isEmpty()) return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, {});
    if (process.waitForFinished(int(std::chrono::milliseconds(kIndexWait).count())) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    process.kill();
    process.waitForFinished();
    return false;
}

// The command line the process was started with, as the kernel keeps it (Qt
// was given the program's name alone).
std::vector<std::string> OwnCommandLine() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    std::vector<std::string> args;
    for (qsizetype start = 0; start < all.size();) {
        const qsizetype end = all.indexOf('\0', start);
        const qsizetype stop = end < 0 ? all.size() : end;
        args.emplace_back(all.constData() + start, size_t(stop - start));
        start = stop + 1;
    }
    return args;
}

// The process at the other end of a local socket; 0 where it cannot be told
// (a display over the network).
pid_t PeerOf(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
}

pid_t ParentOf(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line; !(line = status.readLine()).isEmpty();)
        if (line.startsWith("PPid:")) return pid_t(line.mid(5).trimmed().toLong());
    return 0;
}

// Whether the display the program's windows go to is the one of the session
// whose KWin (`kwin`) would take the picture: its Wayland compositor is that
// KWin, or its X server is that KWin's Xwayland. Platforms that show nothing
// to anyone draw on no one's display.
bool DrawsInSessionOf(pid_t kwin) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui) return true;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") return true;
    if (kwin <= 0) return false;
    if (platform.startsWith(u"wayland")) {
        // The compositor WAYLAND_DISPLAY names, where Qt's windows go too.
        wl_display* display = wl_display_connect(nullptr);
        if (!display) return false;
        const pid_t compositor = PeerOf(wl_display_get_fd(display));
        wl_display_disconnect(display);
        return compositor == kwin;
    }
    if (platform == u"xcb") {
        xcb_connection_t* c = XcbConnection();
        pid_t server = c ? PeerOf(xcb_get_file_descriptor(c)) : 0;
        // KWin starts its Xwayland (through a helper of its own, in some versions).
        for (int generation = 0; generation < 3 && server > 1; ++generation, server = ParentOf(server))
            if (server == kwin) return true;
    }
    return false;
}

}  // namespace

bool RunsExecutable(const QString& granted) {
    // As KWin judges a caller: the kernel's record of its executable against
    // the file the .desktop file names, links resolved.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString target = QFileInfo(granted).canonicalFilePath();
    return !self.isEmpty() && self == target;
}

void HandOverTo(const QString& granted) {
    const QByteArray target = QFile::encodeName(granted);
    if (access(target.constData(), X_OK) != 0) return;
    std::vector<std::string> args = OwnCommandLine();
    if (args.empty()) return;
    // The joke's full path as the program's name: the granted program then
    // finds the joke's file and folder exactly as the joke would have.
    args[0] = jostl::ExecutablePath(args[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(target.constData(), argv.data());
}

struct KWinScreenShot::Answer {
    QImage picture;
    bool refused = false;
};

KWinScreenShot::KWinScreenShot(QDBusConnection bus, std::chrono::milliseconds patience, QString granted)
    : bus_(std::move(bus)), patience_(patience), granted_(std::move(granted)) {}

bool KWinScreenShot::CanServe() {
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(kService).value();
}

QImage KWinScreenShot::Photograph() {
    // KWin's picture of its session is for its session's display alone: not
    // for a display the caller chose (an X server or compositor of its own,
    // which would hand it the picture).
    const auto* bus = bus_.interface();
    if (!DrawsInSessionOf(bus ? pid_t(bus->servicePid(kService).value()) : 0))
        throw jostl::ScreenPhotographError(jostl::KdePictureStaysInItsSession());
    Answer answer = Capture();
    if (answer.refused) {
        const bool itself = RunsExecutable(granted_);
        if (!itself) HandOverTo(granted_);
        if (itself && RebuildApplicationIndex()) {
            const auto until = std::chrono::steady_clock::now() + kGrantWait;
            do {
                std::this_thread::sleep_for(kGrantPause);
                answer = Capture();
            } while (answer.refused && std::chrono::steady_clock::now() < until);
        }
        if (answer.refused) {
            const std::vector<std::string> args = OwnCommandLine();
            const std::string joke = args.empty() ? std::string("jostl") : jostl::ExecutablePath(args[0]);
            throw jostl::ScreenPhotographError(jostl::JokeAsLinkOnKde(
                granted_.toStdString(), joke.substr(joke.rfind('/') + 1), itself || QFileInfo::exists(granted_)));
        }
    }
    // The picture is the user's whole screen: from now on no process of the
    // user's may trace this one or read its memory.
    if (!answer.picture.isNull()) prctl(PR_SET_DUMPABLE, 0);
    return answer.picture;
}

KWinScreenShot::Answer KWinScreenShot::Capture() {
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    Pipe pipe;
    if (pipe.read < 0) return {};
    QVariantMap results;
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CaptureWorkspace"));
        call << QVariantMap{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(pipe.write));
        pipe.CloseWrite();
        // Refused (no .desktop file grants it), or a KWin without this call:
        // no picture.
        const QDBusMessage reply = bus_.call(call, QDBus::BlockWithGui, int(patience_.count()));
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == kNotAuthorized) return {{}, true};
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        results = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    }  // the message's copy of the pipe's end closed: the end of KWin's writing is the end of the pipe
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw")) return {};
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const uint format = results.value(QStringLiteral("format")).toUInt();
    if (format == QImage::Format_Invalid || format >= QImage::NImageFormats || width <= 0 || height <= 0) return {};
    const auto qformat = QImage::Format(format);
    const int depth = QImage::toPixelFormat(qformat).bitsPerPixel();
    if (depth < 8 || qint64(stride) * 8 < qint64(width) * depth || qint64(stride) * height > kPictureLimit) return {};
    QImage raw(width, height, qformat);
    if (raw.isNull() || raw.bytesPerLine() != stride) {
        // Read as it comes, then laid out as QImage wants it.
        QByteArray bytes(qsizetype(stride) * height, Qt::Uninitialized);
        if (!ReadAll(pipe.read, bytes.data(), bytes.size(), deadline)) return {};
        raw = QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride, qformat).copy();
    } else if (!ReadAll(pipe.read, reinterpret_cast<char*>(raw.bits()), raw.sizeInBytes(), deadline)) {
        return {};
    }
    // Opaque whatever KWin sent, and as the raster backing stores' format.
    raw.convertTo(QImage::Format_RGB32);
    raw.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    raw.setDevicePixelRatio(1.0);
    return {raw};
}
