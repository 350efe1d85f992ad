#include "capture/photographers/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <string>
#include <utility>

#include "process/PhotographRefusals.h"

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// Where the portal keeps its answer to "may programs take screenshots?": the
// desktop's own, unsandboxed programs are the application "".
const QString kStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString kTable = QStringLiteral("screenshot");
const QString kEntry = QStringLiteral("screenshot");

// A photograph of a few screens of 8K still fits; a broken file cannot ask
// for more.
constexpr int kPictureLimitMiB = 2048;
// A portal that took no answer in a minute may take no close either.
constexpr int kCloseWaitMs = 2000;
constexpr int kStoreWaitMs = 2000;

enum class Stored { Nothing, Yes, No };

Stored AnswerIn(const QDBusArgument& permissions) {
    const QStringList answer = qdbus_cast<QMap<QString, QStringList>>(permissions).value(QString());
    if (answer.contains(QLatin1String("yes"))) return Stored::Yes;
    if (answer.contains(QLatin1String("no"))) return Stored::No;
    return Stored::Nothing;
}

// The answer the portal keeps for the program; nothing where there is none
// (or no store to ask), and then the portal asks the user first.
Stored StoredAnswer(const QDBusConnection& bus) {
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("Lookup")) << kTable << kEntry,
        QDBus::BlockWithGui, kStoreWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Stored::Nothing;
    return AnswerIn(reply.arguments().constFirst().value<QDBusArgument>());
}

// The one sentence on allowing screenshots again, with the tool at hand that
// resets the kept answer; none without such a tool.
std::string HowToAllowAgain() {
    if (!QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty())
        return jostl::AllowScreenshotsAgain("flatpak permission-remove screenshot screenshot");
    if (!QStandardPaths::findExecutable(QStringLiteral("busctl")).isEmpty())
        return jostl::AllowScreenshotsAgain(
            "busctl --user call org.freedesktop.impl.portal.PermissionStore /org/freedesktop/impl/portal/PermissionStore "
            "org.freedesktop.impl.portal.PermissionStore Delete ss screenshot screenshot");
    return {};
}

// The programs that may show the portal's question (its Access
// implementations), as the portal's own description files name them.
QStringList QuestionShowers() {
    QDir dir(qEnvironmentVariable("XDG_DESKTOP_PORTAL_DIR", QStringLiteral("/usr/share/xdg-desktop-portal/portals")));
    QStringList names;
    for (const QString& file : dir.entryList({QStringLiteral("*.portal")}, QDir::Files)) {
        QFile description(dir.filePath(file));
        if (!description.open(QIODevice::ReadOnly)) continue;
        QString name;
        bool asks = false;
        for (const QByteArray& raw : description.read(64 * 1024).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1String("DBusName="))) name = line.mid(9);
            if (line.startsWith(QLatin1String("Interfaces=")))
                asks = line.mid(11).split(QLatin1Char(';')).contains(QLatin1String("org.freedesktop.impl.portal.Access"));
        }
        if (asks && !name.isEmpty()) names << name;
    }
    return names;
}

// One Screenshot request: the answer comes as the Response signal of a
// request object whose path the caller can tell in advance, so the program
// listens there before it asks and no answer can slip past. Where the portal
// gives up on its question before the user answered, it asks anew.
class PortalRequest : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit PortalRequest(QDBusConnection bus) : bus_(std::move(bus)) {
        patience_.setSingleShot(true);
        connect(&patience_, &QTimer::timeout, &loop_, [this] { loop_.exit(); });
        givenUp_.setSingleShot(true);
        connect(&givenUp_, &QTimer::timeout, this, &PortalRequest::QuestionTimedOut);
    }
    // Unhooked here and now: a later request must not lose its answer to the
    // removal of this one's hook.
    ~PortalRequest() override {
        Listen(QString());
        WatchStore(false);
    }

    // The picture's file, or empty when the portal refused or did not answer.
    QString Ask(std::chrono::milliseconds patience, std::chrono::milliseconds questionLife,
                std::chrono::milliseconds lateness) {
        patience_.setInterval(patience);
        questionLife_ = questionLife;
        lateness_ = lateness;
        givenUp_.setInterval(questionLife + lateness);
        // With no answer kept, the desktop asks the user first, and waits as
        // long as they take: so does the program, until the answer is kept.
        WatchStore(true);
        if (StoredAnswer(bus_) == Stored::Nothing) waitingForUser_ = true;
        else patience_.start();
        Send();
        if (!done_) loop_.exec();
        // Unanswered though no question stands: a backend that hangs. Closed,
        // so that nothing of it lingers on the screen.
        if (!done_ && !listening_.isEmpty()) Close(listening_);
        return uri_.isLocalFile() ? uri_.toLocalFile() : QString();
    }

private slots:
    // The portal's answer: 0 with the picture's uri, 1 cancelled, 2 otherwise failed.
    void Response(uint code, const QVariantMap& results) {
        // Heard from any sender, so an owner just started (activated) is not
        // missed; believed only from the portal's present owner.
        if (message().service() != bus_.interface()->serviceOwner(kPortal).value()) return;
        // A portal that says it gave up on its question, near its time-out and
        // with no answer kept: the question it leaves may still be on the screen.
        if (code != 0 && waitingForUser_ && sinceAsked_.isValid() && sinceAsked_.elapsed() >= (questionLife_ - lateness_).count() &&
            StoredAnswer(bus_) == Stored::Nothing)
            return AskAgain();
        if (code == 0) uri_ = QUrl(results.value(QStringLiteral("uri")).toString());
        Finish();
    }

    // The store's Changed(table, id, deleted, data, permissions): the user's
    // answer kept, the question is gone; the backend's work remains.
    void StoreChanged(const QDBusMessage& change) {
        const QList<QVariant> a = change.arguments();
        if (!waitingForUser_ || a.size() < 5 || a[0].toString() != kTable || a[1].toString() != kEntry) return;
        if (change.service() != bus_.interface()->serviceOwner(kStore).value()) return;
        if (AnswerIn(a[4].value<QDBusArgument>()) == Stored::Nothing) return;
        Answered();
    }

    // The portal has surely given up on its question by now, saying nothing.
    void QuestionTimedOut() {
        if (done_ || !waitingForUser_) return;
        // Kept just now: the portal goes on with this request.
        if (StoredAnswer(bus_) != Stored::Nothing) return Answered();
        AskAgain();
    }

private:
    void Send() {
        static int requests = 0;
        sinceAsked_.invalidate();
        const QString token = QStringLiteral("jostl%1_%2").arg(QCoreApplication::applicationPid()).arg(++requests);
        // The portal names the request after the caller's unique bus name.
        QString sender = bus_.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        Listen(kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);
        QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                           QStringLiteral("Screenshot"));
        call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                         {QStringLiteral("interactive"), false}};
        // The call itself returns at once, before any question: the answer
        // comes later, as a signal.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalRequest::Called);
    }

    void Answered() {
        waitingForUser_ = false;
        givenUp_.stop();
        patience_.start();
    }

    // The portal gave up on its question: an answer to it would reach nobody.
    // The question it left is taken off the screen (a question still awaited
    // would count as a Deny: this comes only once the portal stopped
    // waiting), the request is dropped, and a new one asks again.
    void AskAgain() {
        givenUp_.stop();
        const QString stale = listening_;
        Listen(QString());
        for (const QString& shower : QuestionShowers()) {
            QDBusMessage close = QDBusMessage::createMethodCall(shower, stale, QStringLiteral("org.freedesktop.impl.portal.Request"),
                                                                QStringLiteral("Close"));
            close.setAutoStartService(false);
            bus_.send(close);
        }
        bus_.send(QDBusMessage::createMethodCall(kPortal, stale, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Close")));
        Send();
    }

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

    void WatchStore(bool on) {
        if (on == watchingStore_) return;
        watchingStore_ = on;
        if (on)
            bus_.connect(QString(), kStorePath, kStore, QStringLiteral("Changed"), this, SLOT(StoreChanged(QDBusMessage)));
        else
            bus_.disconnect(QString(), kStorePath, kStore, QStringLiteral("Changed"), this, SLOT(StoreChanged(QDBusMessage)));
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
        // The portal's wait for the user begins now.
        sinceAsked_.start();
        if (waitingForUser_) givenUp_.start();
    }

    void Finish() {
        done_ = true;
        givenUp_.stop();
        loop_.exit();
    }

    QDBusConnection bus_;
    QEventLoop loop_;
    QTimer patience_;
    QTimer givenUp_;  // the portal's question has surely timed out
    QElapsedTimer sinceAsked_;
    std::chrono::milliseconds questionLife_{0}, lateness_{0};
    QString listening_;
    QUrl uri_;
    bool done_ = false;
    bool waitingForUser_ = false;
    bool watchingStore_ = false;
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

QImage PhotographThroughPortal(std::chrono::milliseconds patience, std::chrono::milliseconds questionLife,
                               std::chrono::milliseconds lateness) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw jostl::ScreenPhotographError();
    PortalRequest request(bus);
    const QString path = request.Ask(patience, questionLife, lateness);
    if (path.isEmpty()) {
        // Denied, now or before: the portal keeps that answer.
        if (StoredAnswer(bus) == Stored::No) throw jostl::ScreenPhotographError(HowToAllowAgain());
        throw jostl::ScreenPhotographError();
    }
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
