#include "KWinScreenShot.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");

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

}  // namespace

KWinScreenShot::KWinScreenShot(QDBusConnection bus, std::chrono::milliseconds patience)
    : bus_(std::move(bus)), patience_(patience) {}

bool KWinScreenShot::CanServe() {
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(kService).value();
}

QImage KWinScreenShot::Photograph() {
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
        // the next way.
        const QDBusMessage reply = bus_.call(call, QDBus::BlockWithGui, int(patience_.count()));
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
    return raw;
}
