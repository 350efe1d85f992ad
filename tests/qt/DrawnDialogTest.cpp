// The Wayland way on Qt's offscreen platform: the photograph taken through a
// portal on a private session bus, and the dialog drawn on it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "AnnoyBG.h"
#include "AnnoyUnit.h"
#include "ConfigUnit.h"
#include "startup/DesktopSession.h"
#include "joke/DialogFrame.h"
#include "PrivateBus.h"
#include "ProcessStart.h"
#include "Program.h"
#include "ScreenCapturePicture.h"
#include "PortalScreenshot.h"
#include "WindowProbe.h"

using namespace jostl;
using namespace std::chrono_literals;

namespace {

const QColor kDesktop(10, 120, 30);

JokeSettings Sample(bool configMode = false) {
    JokeSettings s;
    s.Title = "Prank Test";
    s.ExitCaption = "Quit";
    s.FirstCaption = "Yes!";
    s.ConfigMode = configMode;
    return s;
}

class NoStarter : public ProcessStarter {
public:
    void StartDetached(const QString&, const QStringList&) override {}
};

std::unique_ptr<ScreenCapture> PhotographedFirst(const JokeSettings& s, const QImage& desktop) {
    auto capture = MakePictureCapture([desktop] { return desktop; });
    if (!s.ConfigMode) capture->PhotographBeforeWindows();
    return capture;
}

// The program as the main routine starts it in a session whose desktop was
// photographed first.
struct DrawnRun {
    DrawnRun(JokeSettings s, const QImage& desktop)
        : settings(std::move(s)), program(settings, PhotographedFirst(settings, desktop), std::make_unique<NoStarter>()) {
        program.Start();
        annoy = &WindowProbe::Dialog(program);
        config = &WindowProbe::Editor(program);
        backdrop = &WindowProbe::Backdrop(program);
    }
    JokeSettings settings;
    Program program;
    TAnnoyForm* annoy = nullptr;
    TConfigForm* config = nullptr;
    TBackgroundForm* backdrop = nullptr;
};

QImage PlainDesktop(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kDesktop);
    return image;
}

// org.freedesktop.portal.Desktop as far as screenshots go, answering as told.
class FakePortal : public QDBusVirtualObject {
public:
    enum class Answer { Picture, Refusal, Silence, NoInterface };
    Answer answer = Answer::Picture;
    QString file;  // the picture's file for Answer::Picture
    int requests = 0;

    QString introspect(const QString&) const override { return {}; }

    QString asked, closed;  // the request's path, and the one closed

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.member() == QLatin1String("Close") && call.interface() == QLatin1String("org.freedesktop.portal.Request")) {
            closed = call.path();
            bus.send(call.createReply());
            return true;
        }
        if (call.member() != QLatin1String("Screenshot")) return false;
        ++requests;
        if (answer == Answer::NoInterface) {
            bus.send(call.createErrorReply(QDBusError::UnknownInterface, "No such interface"));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().value(1));
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                                options.value("handle_token").toString();
        asked = request;
        bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (answer == Answer::Silence) return true;
        QDBusMessage response = QDBusMessage::createTargetedSignal(call.service(), request,
                                                                   "org.freedesktop.portal.Request", "Response");
        QVariantMap results;
        if (answer == Answer::Picture) results.insert("uri", QUrl::fromLocalFile(file).toString());
        response << uint(answer == Answer::Picture ? 0 : 1) << results;
        bus.send(response);
        return true;
    }
};

}  // namespace

class DrawnDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A private session bus for the whole run: Qt connects to it once. It
        // starts no services: an installed portal would answer in the fake one's place.
        QVERIFY(busDir_.isValid());
        const QByteArray address = StartPrivateBus(bus_, busDir_.path());
        if (address.isEmpty()) {
            QVERIFY2(QStandardPaths::findExecutable("dbus-daemon").isEmpty(), "the private bus did not start");
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        portalBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString(address), "portal"));
    }

    void cleanupTestCase() {
        portalBus_.reset();
        QDBusConnection::disconnectFromBus("portal");
        bus_.kill();
        bus_.waitForFinished();
    }

    void theDialogIsDrawnWhereTheRealOneWouldStand() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        DrawnRun run(Sample(), PlainDesktop(screen.size()));
        QTRY_VERIFY(run.backdrop->isVisible() && run.backdrop->findChild<QPushButton*>("ButtonA")->isVisible());
        QVERIFY(!run.annoy->isVisible());
        QVERIFY(!run.config->isVisible());
        QVERIFY(run.backdrop->isFullScreen());
        const Rect expected = CentredDialog({screen.x(), screen.y(), screen.width(), screen.height()});
        const Rect& d = WindowProbe::Joke(run.program).Dialog();
        QCOMPARE(QRect(d.left, d.top, d.width, d.height), QRect(expected.left, expected.top, 453, 188));
        // The controls stand where the same arithmetic puts them on X11.
        QCOMPARE(run.backdrop->findChild<QPushButton*>("ButtonA")->pos(), QPoint(d.left + 10, d.top + 148));
        QCOMPARE(run.backdrop->findChild<QPushButton*>("ExitButton")->pos(), QPoint(d.left + 368, d.top + 148));
        QCOMPARE(run.backdrop->findChild<QWidget*>("Label1")->pos(), QPoint(d.left + 8, d.top + 30));
        // The picture: the desktop outside the dialog, the dialog's parts inside.
        const QImage& picture = WindowProbe::DesktopImage(*run.backdrop);
        QCOMPARE(picture.size(), screen.size());
        const DrawnFrame f = DrawDialogFrame(d);
        QCOMPARE(picture.pixelColor(d.left - 1, d.top + 50), kDesktop);
        QCOMPARE(picture.pixelColor(d.left + d.width, d.top + 50), kDesktop);
        QCOMPARE(picture.pixelColor(f.client.left + 200, f.client.top + 100), run.annoy->palette().color(QPalette::Window));
        QCOMPARE(picture.pixelColor(f.caption.left, f.caption.top + 1),
                 run.annoy->palette().color(QPalette::Active, QPalette::Highlight));
        QVERIFY(picture.pixelColor(f.outer.left, f.outer.top) != kDesktop);  // the frame's edge
    }

    void theEditorNeedsNoPicture() {
        DrawnRun run(Sample(true), QImage());
        QTRY_VERIFY(run.config->isVisible());
        QVERIFY(!run.backdrop->isVisible());
        QVERIFY(!run.annoy->isVisible());
        QCOMPARE(run.config->size(), QSize(453, 188));
    }

    void thePortalsPictureIsReadAndItsFileDeleted() {
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        FakePortal* portal = Serve();
        QTemporaryDir dir;
        portal->file = dir.filePath("out.png");
        QImage shot(320, 200, QImage::Format_ARGB32);
        shot.fill(Qt::magenta);
        shot.setPixelColor(3, 4, Qt::yellow);
        shot.setPixelColor(5, 6, Qt::transparent);
        QVERIFY(shot.save(portal->file));
        const QImage picture = PhotographThroughPortal(5s);
        QCOMPARE(picture.size(), shot.size());
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture.pixelColor(3, 4), QColor(Qt::yellow));
        QCOMPARE(picture.pixelColor(5, 6).alpha(), 255);  // the live desktop must not show through
        QVERIFY(!QFile::exists(portal->file));
    }

    void noPictureIsAnError_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("served");
        QTest::addColumn<int>("patienceMs");  // short only where nothing will answer
        QTest::newRow("no portal on the bus") << int(FakePortal::Answer::Picture) << false << 10000;
        QTest::newRow("no screenshot interface") << int(FakePortal::Answer::NoInterface) << true << 10000;
        QTest::newRow("refused") << int(FakePortal::Answer::Refusal) << true << 10000;
        QTest::newRow("never answers") << int(FakePortal::Answer::Silence) << true << 800;
        QTest::newRow("a file that is no picture") << int(FakePortal::Answer::Picture) << true << 10000;
    }
    void noPictureIsAnError() {
        QFETCH(int, answer);
        QFETCH(bool, served);
        QFETCH(int, patienceMs);
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        QTemporaryDir dir;
        const QString file = dir.filePath("out.png");
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG not really");
        broken.close();
        FakePortal* portal = nullptr;
        if (served) {
            portal = Serve();
            portal->answer = FakePortal::Answer(answer);
            portal->file = file;
        } else {
            Unserve();
        }
        QElapsedTimer waited;
        waited.start();
        QVERIFY_THROWS_EXCEPTION(ScreenPhotographError, PhotographThroughPortal(std::chrono::milliseconds(patienceMs)));
        // An answer ends the wait at once; silence, at the patience's end.
        QVERIFY(waited.elapsed() < 8000);
        // Only a file the portal named is the program's to delete.
        QCOMPARE(QFile::exists(file), answer != int(FakePortal::Answer::Picture) || !served);
        // A question left open would hide the message that follows: closed
        // when unanswered, left alone once answered.
        if (portal) QCOMPARE(portal->closed, answer == int(FakePortal::Answer::Silence) ? portal->asked : QString());
    }

private:
    FakePortal* Serve() {
        Unserve();
        portal_ = std::make_unique<FakePortal>();
        // Its requests live below it.
        portalBus_->registerVirtualObject("/org/freedesktop/portal/desktop", portal_.get(), QDBusConnection::SubPath);
        portalBus_->registerService("org.freedesktop.portal.Desktop");
        return portal_.get();
    }
    void Unserve() {
        portalBus_->unregisterService("org.freedesktop.portal.Desktop");
        portalBus_->unregisterObject("/org/freedesktop/portal/desktop");
        portal_.reset();
    }

    QTemporaryDir busDir_;
    QProcess bus_;
    std::unique_ptr<QDBusConnection> portalBus_;
    std::unique_ptr<FakePortal> portal_;
};

QTEST_MAIN(DrawnDialogTest)
#include "DrawnDialogTest.moc"
