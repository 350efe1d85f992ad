#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "startup/DesktopSession.h"


namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A photograph of a few screens of 8K still fits; a broken file cannot ask
// for more.
constexpr int kPictureLimitMiB = 2048;
// A portal that took no answer in a minute may take no close either.
constexpr int kCloseWaitMs = 2000;

// One Screenshot request: the answer comes as the Response signal of a
// request object whose path the caller can tell in advance, so the program
// listens there before it asks and no answer can slip past.
class PortalRequest : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit PortalRequest(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Unhooked here and now: a later request must not lose its answer to the
    // removal of this one's hook.
    ~PortalRequest() override { Listen(QString()); }

    // The picture's file, or empty when the portal refused or did not answer.
    QString Ask(std::chrono::milliseconds patience) {
        static int requests = 0;
        const QString token = QStringLiteral("jostl%1_%2").arg(QCoreApplication::applicationPid()).arg(++requests);
        // The portal names the request after the caller's unique bus name.
        QString sender = bus_.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        Listen(kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

        QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                           QStringLiteral("Screenshot"));
        call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                         {QStringLiteral("interactive"), false}};
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(patience.count())), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalRequest::Called);

        QTimer::singleShot(patience, &loop_, [this] { loop_.exit(); });
        if (!done_) loop_.exec();
        // Unanswered: the desktop's question (a permission dialog) may still
        // be open. It goes before the program's message comes, which would
        // otherwise open under it, out of reach.
        if (!done_ && !listening_.isEmpty()) Close(listening_);
        return uri_.isLocalFile() ? uri_.toLocalFile() : QString();
    }

private slots:
    // The portal's answer: 0 with the picture's uri, 1 cancelled, 2 otherwise failed.
    void Response(uint code, const QVariantMap& results) {
        // Heard from any sender, so an owner just started (activated) is not
        // missed; believed only from the portal's present owner.
        if (message().service() != bus_.interface()->serviceOwner(kPortal).value()) return;
        if (code == 0) uri_ = QUrl(results.value(QStringLiteral("uri")).toString());
        Finish();
    }

private:
    void Listen(const QString& path) {
        if (path == listening_) return;
        if (!listening_.isEmpty())
            bus_.disconnect(QString(), listening_, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                            this, SLOT(Response(uint, QVariantMap)));
        listening_ = path;
        if (!path.isEmpty())
            bus_.connect(QString(), path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), this,
                         SLOT(Response(uint, QVariantMap)));
    }

    void Close(QString request) {  // a copy: Listen clears the member it came from
        Listen(QString());
        bus_.call(QDBusMessage::createMethodCall(kPortal, request, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Close")),
                  QDBus::BlockWithGui, kCloseWaitMs);
    }

    void Called(QDBusPendingCallWatcher* watcher) {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        watcher->deleteLater();
        // No portal, no screenshot interface, no permission to ask: no answer will come.
        if (reply.isError()) return Finish();
        // Portals older than the request-path rule name the request themselves.
        Listen(reply.value().path());
    }

    void Finish() {
        done_ = true;
        loop_.exit();
    }

    QDBusConnection bus_;
    QEventLoop loop_;
    QString listening_;
    QUrl uri_;
    bool done_ = false;
};

QImage ReadAndDelete(const QString& path) {
    QImageReader::setAllocationLimit(std::max(QImageReader::allocationLimit(), kPictureLimitMiB));
    QImage picture;
    {
        QImageReader reader(path);
        picture = reader.read();
    }
    // Made for this request alone, and some backends leave it world-readable
    // at a fixed path: it does not outlive the reading.
    QFile::remove(path);
    return picture;
}

}  // namespace

QImage PhotographThroughPortal(std::chrono::milliseconds patience) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw jostl::ScreenPhotographError();
    PortalRequest request(bus);
    const QString path = request.Ask(patience);
    if (path.isEmpty()) throw jostl::ScreenPhotographError();
    QImage picture = ReadAndDelete(path);
    if (picture.isNull()) throw jostl::ScreenPhotographError();
    // Opaque, whatever the file said: a compositor blends a window's
    // transparent pixels with the live desktop behind it. Then read as the
    // raster backing stores' format (the same bytes), painting is a straight copy.
    picture.convertTo(QImage::Format_RGB32);
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(1.0);
    return picture;
}

#include "PortalScreenshot.moc"
